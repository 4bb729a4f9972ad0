// The input/output test window's commands: their bytes as tables, then their way to the
// simulated logger through a controller's link over both transports.

#include "MonitorCommands.h"

#include <gtest/gtest.h>

#include "SimLinkFixture.h"

namespace zkt::test {
namespace {

TEST(MonitorCommandBytes, CodeAndParametersAsTheLoggerTakesThem)
{
    struct Case {
        const char* name;
        TCommRecord command;
        uint8_t cmd;
        std::vector<uint8_t> params;
    };
    const Case cases[] = {
        {"mode normal of output 3", OutputModeCommand(3, 2), 0x3B, {3, 2}},
        {"mode active of output 0", OutputModeCommand(0, 1), 0x3B, {0, 1}},
        {"full duty", PwmCommand(0, 1, 1024), 0x38, {1, 0x00, 0x04}},
        // Model 5 numbers its PWM outputs from 6 on.
        {"half duty on model 5", PwmCommand(6, 2, 512), 0x38, {8, 0x00, 0x02}},
        {"no duty", PwmCommand(0, 0, 0), 0x38, {0, 0, 0}},
        {"pause", PauseCommand(true), 0x2B, {}},
        {"unpause", PauseCommand(false), 0x2C, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command.Cmd, c.cmd);
        EXPECT_EQ(c.command.Data, c.params);
    }
}

ZKT_LINK_TEST_SUITE(MonitorCommands);

TEST_P(MonitorCommands, QueuedWhilePollingAtOnceWhilePaused)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(SendQueued([&] {
        // Something staged before must not travel with the command.
        link.ParamStream().WriteLE<uint32_t>(0xDEADBEEF);
        SendOrQueue(link, PwmCommand(0, 4, 1234));
        SendOrQueue(link, OutputModeCommand(1, 0));
        Queue(link, PauseCommand(true));
    }));
    EXPECT_TRUE(sim.Paused());
    EXPECT_EQ(sim.Pwm(4), 1234);
    EXPECT_EQ(sim.OutputMode(1), 0);

    link.PauseComm();
    SendOrQueue(link, PwmCommand(0, 4, 99));
    EXPECT_EQ(sim.Pwm(4), 99);
    link.ResumeComm();
}

TEST_P(MonitorCommands, DigitalInputsPausePollingForTheirOneCommand)
{
    ASSERT_TRUE(Connect());
    sim.SetDigitalInputs(0xA5);
    EXPECT_EQ(ReadDigitalInputs(link), 0xA5);
    EXPECT_FALSE(link.CommThread->IsPaused());

    // A logger that does not answer: the transport's time-out, and polling goes on.
    sim.SetFaults({.WithholdReply = {cmdReadDigitalInputs}});
    EXPECT_THROW(ReadDigitalInputs(link), ETimeOutError);
    EXPECT_FALSE(link.CommThread->IsPaused());
}

}  // namespace
}  // namespace zkt::test
