// The echo-acknowledged exchange and the command queue against the simulated logger.

#include "SimLinkFixture.h"

#include <functional>

#include "EcuCommands.h"

namespace zkt::test {
namespace {

ZKT_LINK_TEST_SUITE(LinkExchange);

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_P(LinkExchange, EchoAfterEachChunkOfEight)
{
    OpenChannel();
    struct Case {
        uint8_t cmd;
        std::vector<uint8_t> params;
        int echoes;
    };
    // Images of any length carry their own length word, so the logger takes them whole.
    const Case cases[] = {
        {cmdPause, {}, 1},
        {cmdWriteConfigImage, Bytes(SimImage({.Params = {}, .RecordLength = 0, .Length = 6}).substr(0, 8)), 1},
        {cmdWriteConfigImage, Bytes(SimImage({.Params = {}, .RecordLength = 0, .Length = 7}).substr(0, 9)), 2},
        {cmdWriteLogSetup, std::vector<uint8_t>(18, 0x10), 3},
        {cmdWriteConfigImage, Bytes(SimImage({.Params = std::vector<float>(9, 1.0f)})), 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.size());
        sim.ClearCommands();
        link.SendCommand(c.cmd, c.params);
        ASSERT_EQ(sim.Commands().size(), 1u);
        EXPECT_EQ(sim.Commands()[0].Cmd, c.cmd);
        EXPECT_EQ(sim.Commands()[0].Params, std::string(c.params.begin(), c.params.end()));
        EXPECT_EQ(sim.Commands()[0].Echoes, c.echoes);
    }
    EXPECT_EQ(cases[4].params.size(), 172u);
}

TEST_P(LinkExchange, NoiseAndLeftoversNeverPassForEchoOrReply)
{
    OpenChannel();
    sim.SetDigitalInputs(0x5A);
    sim.SetFaults({.NoiseBeforeEcho = "\x44\x55\x66"});
    // The image's acknowledgement is left unread: the next exchange drains it.
    link.SendCommand(cmdWriteConfigImage, Bytes(SimImage({})));
    PumpFor(50ms);
    link.SendCommand(cmdReadDigitalInputs, {});
    uint8_t inputs = 0;
    channel->Read(&inputs, 1);
    EXPECT_EQ(inputs, 0x5A);
}

TEST_P(LinkExchange, MissingEchoIsTheTransportsTimeOutAndStagedBytesDoNotLinger)
{
    OpenChannel();
    sim.SetFaults({.DropEcho = {cmdSetPwm}});
    link.ParamStream().WriteLE<uint8_t>(1);
    link.ParamStream().WriteLE<uint16_t>(700);
    try {
        link.SendParamCommand(cmdSetPwm);
        FAIL() << "no time-out";
    } catch (const ETimeOutError& e) {
        EXPECT_EQ(e.what(), served->TimeoutText());
    }
    sim.SetFaults({});
    link.ParamStream().WriteLE<uint8_t>(2);
    link.ParamStream().WriteLE<uint16_t>(300);
    link.SendParamCommand(cmdSetPwm);
    EXPECT_EQ(sim.Pwm(2), 300);
    EXPECT_EQ(sim.Pwm(1), -1);
    link.SendParamCommand(cmdUnpause);  // nothing staged: the bare command
    EXPECT_EQ(sim.CommandsOf(cmdUnpause).at(0).Params, "");
}

// A peer that keeps sending other bytes (one every 5 ms here) must not hold an exchange beyond
// about one read time-out: neither the wait for an echo nor the identification text, whose 1025
// bytes would otherwise take more than 5 s.
TEST_P(LinkExchange, EndlessNoiseEndsInATimeOut)
{
    OpenChannel();
    const std::pair<uint8_t, std::function<void()>> cases[] = {
        {cmdPause, [&] { link.SendCommand(cmdPause, {}); }},
        {cmdIdentify, [&] { RequestIdentification(*channel); }},
    };
    for (const auto& [cmd, exchange] : cases) {
        SCOPED_TRACE(int(cmd));
        sim.SetFaults({.DropEcho = {cmd}, .WithholdReply = {cmd}, .Babble = true});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(exchange(), ETimeOutError);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
}

TEST_P(LinkExchange, QueuedCommandsGoOutInOrderBetweenPolls)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(SendQueued([&] {
        sim.ClearCommands();
        const uint8_t mode[] = {1, 3};
        link.QueueCommand(cmdSetOutputMode, mode);
        link.ParamStream().WriteLE<uint8_t>(4);
        link.ParamStream().WriteLE<uint16_t>(1234);
        link.SendOrQueue(cmdSetPwm);
        EXPECT_TRUE(sim.CommandsOf(cmdSetPwm).empty());  // only queued
    }));
    EXPECT_EQ(sim.Pwm(4), 1234);
    EXPECT_EQ(sim.OutputMode(1), 3);
    const std::string trace = CommandTrace(sim);
    EXPECT_LT(trace.find(static_cast<char>(cmdSetOutputMode)), trace.find(static_cast<char>(cmdSetPwm)));

    // While polling is paused the command goes out at once, on this thread.
    link.PauseComm();
    link.ParamStream().WriteLE<uint8_t>(4);
    link.ParamStream().WriteLE<uint16_t>(99);
    link.SendOrQueue(cmdSetPwm);
    EXPECT_EQ(sim.Pwm(4), 99);
    link.ResumeComm();
}

}  // namespace
}  // namespace zkt::test
