// The built ZKTView program on the demo log that scripts/run opens: the log reads whole, and
// the program starts on it offscreen, stays up and has nothing to complain about.

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"
#include "ViewLogModel.h"

namespace zkt {
namespace {

TEST(ViewerProgram, DemoLogReadsWhole)
{
    test::TempDir dir;
    TViewLogModel model;
    model.OpenLogFile(ZKT_DEMO_LOG);
    ASSERT_TRUE(model.Store);
    EXPECT_GE(model.Store->RunCount(), 2);
    EXPECT_EQ(model.Store->DiscardedSamples, 0);
    EXPECT_FALSE(model.ChartLayout.empty());
}

TEST(ViewerProgram, StartsOffscreenOnTheDemoLog)
{
    test::TempDir dir;  // the program's settings
    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.Path()));
    const std::string runtime = dir.File("runtime");  // Qt warns without one of its own
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    viewer.setProcessEnvironment(environment);
    viewer.start(ZKT_VIEWER_PROGRAM, {ZKT_DEMO_LOG});
    ASSERT_TRUE(viewer.waitForStarted(30000));
    // Loading, laying out and painting the first run take well under this even on a busy
    // machine; a crash or an early exit ends the wait at once.
    EXPECT_FALSE(viewer.waitForFinished(5000)) << viewer.readAllStandardError().toStdString();
    EXPECT_EQ(viewer.state(), QProcess::Running);
    EXPECT_EQ(viewer.readAllStandardError().toStdString(), "");
    viewer.kill();
    viewer.waitForFinished(30000);
}

}  // namespace
}  // namespace zkt
