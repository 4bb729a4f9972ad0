/*
 * Tests the Model 7 controller's log-sample decoder. Each test resets the decoder, feeds it
 * TLogSample records built from compact Step values through DecodeSample, and checks the wheel
 * speeds, the discarded-pulse counters and the raw input channels. The cases cover step limiting,
 * pulse timeouts, counter and time wrap-around, backward ticks, how a reset clears state, and zero
 * period or tooth counts.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ECUClasses.h"
#include "Model7Controller.h"

namespace zkt {
namespace {

// Model 7 at 50 samples per second, one tooth per wheel, 200 turns/s^2: a step of 4 turns per
// second per sample, a front limit of 150 samples and a rear limit of 100.
struct Decoder : ::testing::Test {
    // One controller serves every case in a test, so each case calls ResetDecoder first to avoid
    // inheriting the previous case's reference sample.
    TController c;
    void SetUp() override
    {
        TConfigRecord rec{};
        rec.FrontTeeth = 1;
        rec.RearTeeth = 1;
        test::SetUpModel7Controller(c, rec);
        TLogSetup setup = kDefaultLogSetup;
        // The fixture comment's figures of 50 samples per second, a 4 turns/s step, and limits of
        // 150 and 100 samples all rest on this 20000 together with one tooth per wheel.
        setup.SamplePeriod = 20000;
        c.SetLogSetup(setup);
    }
};

// Rear pulses and time default to 0, so a front-only step needs only three values.
struct Step {
    uint32_t tick;
    uint8_t frontPulses;
    uint16_t frontTime;
    uint8_t rearPulses = 0;
    uint16_t rearTime = 0;
};

TLogSample Sample(const Step& s)
{
    // Zero-initialised so that every Analog channel and any field not set here reads 0.
    TLogSample sample{};
    sample.Tick = s.tick;
    sample.FrontPulses = s.frontPulses;
    sample.FrontPulseTime = s.frontTime;
    sample.RearPulses = s.rearPulses;
    sample.RearPulseTime = s.rearTime;
    return sample;
}

TEST_F(Decoder, WheelSpeedScenarios)
{
    // Example from the cases below: from 0, a single pulse is a rise beyond the 4 turns/s step, so
    // 0 + 4/2 = 2 is taken and one front pulse is discarded. The next pulse gives 5, which is
    // within one step of 2, so 5 stands.
    struct Case {
        const char* name;
        float front0, rear0;      // speeds when the first sample arrives
        std::vector<Step> steps;  // the first one takes the reference
        float front, rear;
        uint32_t frontDiscarded;
    };
    // clang-format off
    const Case cases[] = {
        {"the first sample only takes the reference", 7, 3, {{1000, 5, 100, 6, 200}}, 7, 3, 0},
        {"a rise beyond one step is taken half a step", 0, 0, {{1000, 0, 0}, {1001, 1, 2000}}, 2, 0, 1},
        {"a rise within one step is taken", 0, 0, {{1000, 0, 0}, {1001, 1, 2000}, {1002, 2, 4000}}, 5, 0, 1},
        // 0.99999994 + 4 falls short of 5, though the single sum is 5.
        {"a rise just beyond one step is limited", 0.99999994f, 0, {{1000, 0, 0}, {1001, 1, 2000}}, 3, 0, 1},
        {"20 samples without a pulse bound the speed", 5, 5, {{1000, 0, 0}, {1020, 0, 0}}, 2.5f, 2.5f, 0},
        {"151 samples without a pulse stop the front wheel", 5, 5, {{1000, 0, 0}, {1151, 0, 0}}, 0, 0, 0},
        {"101 samples stop the rear wheel", 5, 5, {{1000, 0, 0}, {1101, 0, 0}}, 50.0f / 101, 0, 0},
        {"100 samples only bound the rear wheel", 5, 5, {{1000, 0, 0}, {1100, 0, 0}}, 0.5f, 0.5f, 0},
        {"a pulse with an unchanged time keeps the speed and moves the reference", 1, 0,
         {{1000, 0, 0}, {1100, 1, 0}, {1200, 2, 2000}}, 5, 0, 0},
        {"a pulse beyond the limit sets no speed, only the reference", 1, 0,
         {{1000, 0, 0}, {1160, 1, 2000}, {1161, 2, 4000}}, 5, 0, 0},
        {"pulse counters from 250 to 4 count 10 pulses", 0, 0, {{1000, 250, 0}, {1001, 4, 50000}}, 2, 0, 0},
        {"pulse times wrap at 65536", 20, 0, {{1000, 0, 65000}, {1001, 2, 464}}, 20, 0, 0},
        {"a tick that goes back bounds nothing", 5, 5, {{1000, 0, 0}, {990, 0, 0}}, 5, 5, 0},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Set to 99 before the reset, so an expected count of 0 or 1 shows that ResetDecoder
        // cleared the counter rather than leaving a stale value.
        c.FrontDiscarded = 99;
        c.ResetDecoder();
        // Set after the reset because a reset returns both speeds to 0. These values are the
        // speeds the first sample meets.
        c.FrontSpeed = k.front0;
        c.RearSpeed = k.rear0;
        for (const Step& s : k.steps)
            c.DecodeSample(Sample(s));
        EXPECT_FLOAT_EQ(c.FrontSpeed, k.front);
        EXPECT_FLOAT_EQ(c.RearSpeed, k.rear);
        EXPECT_EQ(c.FrontDiscarded, k.frontDiscarded);
        EXPECT_EQ(c.RearDiscarded, 0u);
    }
}

// A range decoded twice gives the same speeds, whatever was decoded in between: a reset does
// not carry the last speed into the next range's first samples.
TEST_F(Decoder, ResetStartsTheSpeedsFromStandstill)
{
    const std::vector<Step> range = {{1000, 0, 0, 0, 0}, {1001, 0, 0, 0, 0}, {1002, 0, 0, 0, 0}};
    std::vector<std::pair<float, float>> first;
    c.ResetDecoder();
    for (const Step& s : range) {
        c.DecodeSample(Sample(s));
        first.emplace_back(c.FrontSpeed, c.RearSpeed);
    }
    // Elsewhere in the log both wheels turn at 5 turns per second.
    c.ResetDecoder();
    for (const Step& s : {Step{5000, 0, 0, 0, 0}, Step{5001, 1, 2000, 1, 2000}, Step{5002, 2, 4000, 2, 4000}})
        c.DecodeSample(Sample(s));
    ASSERT_FLOAT_EQ(c.FrontSpeed, 5);

    c.ResetDecoder();
    EXPECT_EQ(c.FrontSpeed, 0);
    EXPECT_EQ(c.RearSpeed, 0);
    // Exact comparison, not FLOAT_EQ: the same samples after a reset must give bit-identical
    // speeds.
    for (size_t i = 0; i < range.size(); ++i) {
        c.DecodeSample(Sample(range[i]));
        EXPECT_EQ(c.FrontSpeed, first[i].first) << i;
        EXPECT_EQ(c.RearSpeed, first[i].second) << i;
    }
}

TEST_F(Decoder, AnalogValuesGoToTheChannelsOfTheirSlots)
{
    // Emptying the rear-travel slot means channel 1 must keep 777, which shows that an empty slot
    // writes nothing.
    c.SetSensor(slotRearTravel, nullptr);
    c.Inputs[1].Raw = 777;
    TLogSample sample{};
    for (int i = 0; i < 6; ++i)
        sample.Analog[i] = static_cast<uint16_t>(100 + i);
    c.DecodeSample(sample);
    // Slots 3, 4, 0, 1, 2, 5 read channels 0, 1, 2, 3, 6, 8.
    EXPECT_EQ(c.Inputs[0].Raw, 100);
    EXPECT_EQ(c.Inputs[1].Raw, 777);  // empty rear-travel slot
    EXPECT_EQ(c.Inputs[2].Raw, 102);
    EXPECT_EQ(c.Inputs[3].Raw, 103);
    EXPECT_EQ(c.Inputs[6].Raw, 104);
    EXPECT_EQ(c.Inputs[8].Raw, 105);
    // No slot reads channel 4, so it keeps the 0 it started with.
    EXPECT_EQ(c.Inputs[4].Raw, 0);
}

TEST_F(Decoder, ZeroPeriodOrTeethDecodeWithoutFailure)
{
    struct Case {
        uint32_t period;
        uint8_t teeth;
    };
    // Each case zeroes the period, the tooth count or both. Starting from speed 5, both speeds
    // must still come out as 0.
    for (const Case& k : {Case{0, 1}, Case{20000, 0}, Case{0, 0}}) {
        SCOPED_TRACE(k.period);
        TConfigRecord rec = c.Config;
        rec.FrontTeeth = rec.RearTeeth = k.teeth;
        c.SetConfigRecord(rec);
        c.LogSetup.SamplePeriod = k.period;
        c.ResetDecoder();
        c.FrontSpeed = c.RearSpeed = 5;
        c.DecodeSample(Sample({1000, 0, 0, 0, 0}));
        c.DecodeSample(Sample({1001, 1, 2000, 1, 2000}));
        c.DecodeSample(Sample({1002, 1, 2000, 1, 2000}));
        EXPECT_EQ(c.FrontSpeed, 0);
        EXPECT_EQ(c.RearSpeed, 0);
        // The pulse counter is still tracked even though no speed is derived from it.
        EXPECT_EQ(c.LastFrontPulses, 1);
    }
}

}  // namespace
}  // namespace zkt
