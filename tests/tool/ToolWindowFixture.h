#pragma once
// The tool's main window on a simulated logger, for the tests of the windows it opens: the
// logger is served over a pseudo-terminal, and modal prompts are answered by a script.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "Ecu1Form.h"
#include "Prompter.h"
#include "SimTransports.h"
#include "TempDir.h"
#include "UiSyncQt.h"

namespace zkt::test {

// The named child; a failure when there is none.
template <typename T>
T* ChildOf(const QObject& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

class ToolWindowTest : public testing::Test {
protected:
    ToolWindowTest();
    ~ToolWindowTest() override;

    // Opens the main window on a simulated logger that answers with identity, and waits until it
    // is connected and its live values have arrived. Commands from the connection on are
    // cleared, so that what follows is all the logger received.
    void OpenConnected(const std::string& identity = "ZKT R3.14");
    // Opens the main window without a transport: the controller stays unconnected.
    void OpenWithoutLogger();

    TController& Controller() const { return *window->Controller(); }
    TSimLogger& Sim() const { return served->Sim; }

    TempDir dir;  // the settings folder
    TUiSyncWake wake;
    TScriptedPrompter prompter;
    TPrompterOverride usePrompter{prompter};
    std::unique_ptr<TServedLogger> served;
    std::unique_ptr<TfrmEcu1> window;

private:
    void Open();
    TEcu1Options options;
};

}  // namespace zkt::test
