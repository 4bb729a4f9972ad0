/*
 * Sets up settings and transports and opens the main window, either on a served simulated logger
 * or with no port. Teardown destroys the window first, then clears the global comm and the
 * settings.
 */
#include "ToolWindowFixture.h"

#include <unistd.h>

#include "HIDComm.h"
#include "KvGlobals.h"
#include "SComm.h"
#include "SimLinkFixture.h"
#include "ToolTestSupport.h"

namespace zkt::test {

ToolWindowTest::ToolWindowTest()
{
    StartSettings("ZKTPro");
    RegisterHIDComm();
    RegisterSComm();
    static int windows = 0;
    // The counter is shared by all fixtures in the process and, with the process id, gives every
    // window its own link block name.
    options.LinkBlockName = "/zkt-test-windows." + std::to_string(getpid()) + "." + std::to_string(++windows);
}

ToolWindowTest::~ToolWindowTest()
{
    window.reset();
    GlobalComm = nullptr;
    SettingsIni.reset();
}

void ToolWindowTest::Open()
{
    window = std::make_unique<TfrmEcu1>(options);
    window->show();
}

void ToolWindowTest::OpenConnected(const std::string& identity)
{
    served = ServeLogger("COM");
    TImageFields image;
    image.Record.FrontTravel = 0.12f;
    image.Record.RearTravel = 0.15f;
    served->Sim.SetConfigImage(SimImage(image));
    served->Sim.SetIdentity(identity);
    served->Sim.SetAnalog({600, 500, 400, 300, 700, 900, 800, 100, 200});
    SettingsIni->WriteString("Comm", "SerialPort", served->MakeChannel()->GetPortName());
    Open();
    // Connected alone is not enough: the first analog input reading 600 shows that the live values
    // set above have arrived.
    ASSERT_TRUE(ProcessUntil([&] { return Controller().Connected && Controller().GetInputRaw(0) == 600; }));
    served->Sim.ClearCommands();
}

void ToolWindowTest::OpenWithoutLogger()
{
    SettingsIni->WriteString("Comm", "SerialPort", "");  // the port prompt is cancelled
    Open();
}

}  // namespace zkt::test
