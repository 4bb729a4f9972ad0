// The hand-over end to end: ZKTPro's main window records live values and its view button starts
// the real ZKTView with "-ls", waits for it to publish itself in the link block and sends it the
// controller definition and the recording.

#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <string>

#include "Ecu1Form.h"
#include "KvGlobals.h"
#include "Prompter.h"
#include "TempDir.h"
#include "ViewerLink.h"

namespace zkt {
namespace {

uint32_t fakeNow = 0;
uint32_t FakeTick() { return fakeNow; }

TEST(ToolHandOver, ZKTProStartsZKTViewAndHandsItTheRecording)
{
    test::TempDir dir;  // the settings of both programs
    StartSettings("ZKTPro");
    SettingsIni->WriteString("Comm", "SerialPort", "");  // no transport: the recording is the controller's
    TScriptedPrompter prompter;                          // the port dialog is rejected
    TPrompterOverride usePrompter(prompter);

    // A link block of the test's own, which the started viewer finds through its environment.
    TEcu1Options options;
    options.LinkBlockName = "/zkt-handover-test-" + std::to_string(::getpid());
    qputenv("ZKT_LINK_BLOCK", QByteArray::fromStdString(options.LinkBlockName));
    options.TickCount = FakeTick;
    options.ViewerProgram = ZKT_VIEWER_PROGRAM;
    auto tool = std::make_unique<TfrmEcu1>(options);
    tool->show();
    for (fakeNow = 0; fakeNow < 30000; fakeNow += 100)  // 30 s of live values, ten per second
        tool->ControllerChanged(*tool->Controller(), cfLiveValues);
    ASSERT_EQ(tool->RecordBuffer()->Count(), 300);

    tool->findChild<QToolButton*>("btnShowRecorded")->click();
    const uint32_t viewer = tool->GetViewerWindow();
    ASSERT_NE(viewer, 0u) << "no viewer published itself";
    // The viewer is its own process (its endpoint id is its process id); it ends with the test.
    struct TEnd {
        pid_t Pid;
        ~TEnd() { ::kill(Pid, SIGTERM); }
    } end{static_cast<pid_t>(viewer)};
    EXPECT_TRUE(prompter.Messages().empty());

    // The viewer took the definition and the recording and still answers: the next hand-over
    // goes to the same viewer, which shows itself.
    tool->findChild<QToolButton*>("btnShowRecorded")->click();
    EXPECT_EQ(tool->GetViewerWindow(), viewer);
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_EQ(::kill(static_cast<pid_t>(viewer), 0), 0);
    tool.reset();
    SettingsIni.reset();
}

}  // namespace
}  // namespace zkt
