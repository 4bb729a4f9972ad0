// Live values, live samples and burning against the simulated logger.

#include "SimLinkFixture.h"

#include <atomic>
#include <cstring>

#include "EcuCommands.h"

namespace zkt::test {
namespace {

ZKT_LINK_TEST_SUITE(LinkLive);

TLiveBlock Block(uint8_t front, uint16_t frontTime, uint8_t rear, uint16_t rearTime, uint16_t timer)
{
    TLiveBlock b{};
    b.FrontPulses = front;
    b.FrontPulseTime = frontTime;
    b.RearPulses = rear;
    b.RearPulseTime = rearTime;
    b.Timer = timer;
    return b;
}

TEST_P(LinkLive, WheelSpeedsFollowThePulses)
{
    // The logger's record: 1 pulse per front turn, 2 per rear turn.
    struct Step {
        TLiveBlock live;
        float front;
        float rear;
    };
    const Step steps[] = {
        {Block(250, 65000, 10, 64000, 65100), 0, 0},  // the first block only sets the reference
        {Block(4, 464, 12, 464, 600), 100, 5},        // counters and times wrap: 10 pulses in 0.1 s
        {Block(6, 464, 12, 464, 700), 100, 5},        // a pulse at the reference's time keeps the speed
        {Block(8, 1464, 12, 464, 1500), 20, 5},       // 2 pulses in 1000 units
        {Block(8, 1464, 12, 464, 34768), 0, 0},       // 3.2768 s without a pulse: both stand
        {Block(8, 1464, 13, 2500, 2600), 0, 10},      // 1 pulse 500 units after the stand's reference
    };
    sim.SetLiveBlock(steps[0].live);
    ASSERT_TRUE(Connect());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.live.Timer);
        sim.SetLiveBlock(s.live);
        ASSERT_TRUE(PumpUntil([&] { return controller.Live.Timer == s.live.Timer; }));
        EXPECT_FLOAT_EQ(controller.FrontSpeed, s.front);
        EXPECT_FLOAT_EQ(controller.RearSpeed, s.rear);
    }
    // The stand moved the front reference to the timer minus 32768.
    EXPECT_EQ(controller.LastFrontPulseTime, 2000);
}

// A clock that a test moves on by hand, on top of the steady one.
std::atomic<uint32_t> tickOffset = 0;
uint32_t MovedTickCount() { return SteadyTickCount() + tickOffset; }

// The pulse timer spans 6.5536 s: after a longer pause (a 20 s burn) the timer difference has
// wrapped and says nothing. The first block then takes the new pulse as its reference.
TEST_P(LinkLive, BlockAfterAPauseBeyondThePulseTimerIsOnlyAReference)
{
    link.TickCount = MovedTickCount;
    sim.SetLiveBlock(Block(10, 1000, 10, 1000, 1100));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return controller.Live.Timer == 1100; }));
    sim.SetLiveBlock(Block(12, 2000, 10, 1000, 2100));
    ASSERT_TRUE(PumpUntil([&] { return controller.Live.Timer == 2100; }));
    EXPECT_FLOAT_EQ(controller.FrontSpeed, 20);

    link.PauseComm();
    tickOffset += 20000;
    // 20 s later the timer stands 10 units past the old pulse time, three times round.
    sim.SetLiveBlock(Block(14, 2010, 10, 1000, 2110));
    link.ResumeComm();
    ASSERT_TRUE(PumpUntil([&] { return controller.Live.Timer == 2110; }));
    EXPECT_FLOAT_EQ(controller.FrontSpeed, 20);  // not 2 pulses in 1 ms
    EXPECT_EQ(controller.LastFrontPulses, 14);
    EXPECT_EQ(controller.LastFrontPulseTime, 2010);

    sim.SetLiveBlock(Block(16, 3010, 10, 1000, 3100));
    ASSERT_TRUE(PumpUntil([&] { return controller.Live.Timer == 3100; }));
    EXPECT_FLOAT_EQ(controller.FrontSpeed, 20);
}

// The 8-bit pulse counters pass 256 well within the pulse timer's span (60 pulses a second make
// 300 in a 5 s pause): the block after any pause of polling is only a reference, so the speed
// never reads too low (44 pulses in 5 s instead of 300).
TEST_P(LinkLive, BlockAfterAnyPauseIsOnlyAReference)
{
    link.TickCount = MovedTickCount;
    ASSERT_TRUE(Connect());
    struct Case {
        uint32_t PauseMs;
        uint32_t PulsesPerSecond;  // one pulse a front turn: also the speed in turns per second
    };
    uint32_t pulses = 0;
    uint32_t time = 0;  // the logger's timer, in 100 us units
    for (const Case c : {Case{5000, 60}, Case{1000, 300}}) {
        SCOPED_TRACE(c.PauseMs);
        // The logger's state ms later, with the last pulse just now.
        const auto advance = [&](uint32_t ms) {
            pulses += c.PulsesPerSecond * ms / 1000;
            time += 10 * ms;
            const TLiveBlock live = Block(static_cast<uint8_t>(pulses), static_cast<uint16_t>(time), 0, 0,
                                          static_cast<uint16_t>(time + 100));
            sim.SetLiveBlock(live);
            return live;
        };
        const auto shown = [&](const TLiveBlock& live) {
            return PumpUntil([&] { return controller.Live.Timer == live.Timer; });
        };
        for (int poll = 0; poll < 2; ++poll)
            ASSERT_TRUE(shown(advance(200)));
        ASSERT_FLOAT_EQ(controller.FrontSpeed, c.PulsesPerSecond);

        link.PauseComm();
        tickOffset += c.PauseMs;
        const TLiveBlock afterPause = advance(c.PauseMs);
        link.ResumeComm();
        ASSERT_TRUE(shown(afterPause));
        EXPECT_FLOAT_EQ(controller.FrontSpeed, c.PulsesPerSecond);
        EXPECT_EQ(controller.LastFrontPulses, afterPause.FrontPulses);
        ASSERT_TRUE(shown(advance(200)));
        EXPECT_FLOAT_EQ(controller.FrontSpeed, c.PulsesPerSecond);
    }
}

TEST_P(LinkLive, LiveSampleCarriesTheSlotsChannelsInSampleOrder)
{
    ASSERT_TRUE(Connect());
    sim.SetLiveBlock(Block(3, 300, 4, 400, 500));
    ASSERT_TRUE(PumpUntil([&] { return controller.Live.Timer == 500; }));
    TLogSample sample = controller.LiveSample();
    EXPECT_EQ(+sample.FrontPulses, 3);  // packed fields as values: references may be misaligned
    EXPECT_EQ(+sample.RearPulseTime, 400);
    const uint16_t expected[6] = {100, 101, 102, 103, 106, 108};  // channels 0, 1, 2, 3, 6 and the battery's 8
    EXPECT_EQ(std::memcmp(sample.Analog, expected, sizeof expected), 0);
    controller.SetSensor(slotRearTravel, nullptr);
    EXPECT_EQ(controller.LiveSample().Analog[1], 0xFFFF);
}

TEST_P(LinkLive, ChangedLogSetupIsBurntSetupFirst)
{
    ASSERT_TRUE(Connect());
    sim.ClearCommands();
    TLogSetup setup = controller.LogSetup;
    setup.SamplePeriod = 5000;
    controller.SetLogSetup(setup);
    EXPECT_EQ(+sim.LogSetup().SamplePeriod, 5000u);
    ASSERT_EQ(sim.CommandsOf(cmdWriteLogSetup).size(), 1u);
    ASSERT_EQ(sim.CommandsOf(cmdWriteConfigImage).size(), 1u);
    std::string trace = CommandTrace(sim);
    EXPECT_LT(trace.find('\x20'), trace.find('\x28'));
    EXPECT_EQ(sim.ConfigImage(),
              std::string(controller.ConfigImage->Bytes().begin(), controller.ConfigImage->Bytes().end()));

    sim.ClearCommands();
    controller.SetLogSetup(setup);  // the same set-up: nothing happens
    EXPECT_TRUE(sim.CommandsOf(cmdWriteLogSetup).empty());
}

TEST_P(LinkLive, WithheldAcknowledgementTimesOutAndPollingGoesOn)
{
    ASSERT_TRUE(Connect());
    link.BurnAckTimeout = 300;
    sim.SetFaults({.WithholdReply = {cmdWriteConfigImage}});
    EXPECT_THROW(link.Burn(), ETimeOutError);
    EXPECT_EQ(channel->GetReadTimeout(), 500);
    EXPECT_FALSE(link.CommThread->IsPaused());
    sim.SetFaults({});
    const size_t polls = sim.CommandsOf(cmdReadLiveBlock).size();
    ASSERT_TRUE(PumpUntil([&] { return sim.CommandsOf(cmdReadLiveBlock).size() > polls; }));
}

TEST_P(LinkLive, AcknowledgementIsAwaitedBeyondTheReadTimeOut)
{
    ASSERT_TRUE(Connect());
    sim.SetFaults({.ReplyDelayMs = {{cmdWriteConfigImage, 900}}});
    link.Burn();
    EXPECT_EQ(channel->GetReadTimeout(), 500);
}

TEST_P(LinkLive, BurnNeedsAConnection)
{
    OpenChannel();
    try {
        link.Burn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Must be connected for burning operation");
    }
    EXPECT_TRUE(sim.Commands().empty());
}

}  // namespace
}  // namespace zkt::test
