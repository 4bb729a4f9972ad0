#include "RunDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "LogFileBuilder.h"
#include "Model7Controller.h"

namespace zkt {
namespace {

constexpr uint32_t kPeriodMs = 2;

// A model-7 log at 500 samples per second: session 0 holds three runs of 12 s, 2 s apart, with
// a stretch too short for a run between the second and the third; a pause of an hour starts
// session 1 with one run.
class RunDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::LoadModel7Controller(Controller, Logger);

        std::vector<TLogSample> samples;
        auto add = [&](uint32_t firstTick, uint32_t count) {
            const std::vector<TLogSample> part = test::RidingSamples(firstTick, count, 20, Logger);
            samples.insert(samples.end(), part.begin(), part.end());
        };
        add(1000, 6000);
        add(8000, 6000);
        add(15000, 100);
        add(16000, 6000);
        add(16000 + 6000 + 1800000, 6000);
        Store.SamplePeriod = kPeriodMs;
        Store.SetSamples(std::move(samples));
        ASSERT_EQ(Store.RunCount(), 4);
        ASSERT_EQ(Store.SessionCount(), 2);
    }

    // The view's chart values equal the controller's, bit for bit, decoding the range sample by
    // sample (NaN as 0); leaves the controller on the range's last sample.
    void ExpectTheControllersValues(const TDataLogStore& store, const TDisplayArray& layout, const TRunView& view)
    {
        Controller.ResetDecoder();
        for (int32_t i = 0; i < view.ShownCount; ++i) {
            Controller.DecodeSample(store.Samples[view.FirstSample + i]);
            for (size_t c = 0; c < layout.size(); ++c) {
                float expected = Controller.ParamValue(layout[c].Param, layout[c].UnitCode);
                if (std::isnan(expected))
                    expected = 0;
                ASSERT_EQ(std::memcmp(&expected, &view.Values[c][i], sizeof expected), 0)
                    << "channel " << c << " sample " << i;
            }
        }
    }

    // Two computations of one range give the same times, values, speeds and velocities.
    static void ExpectTheSameArrays(const TRunView& view, const TRunView& expected)
    {
        EXPECT_EQ(view.X, expected.X);
        EXPECT_EQ(view.Values, expected.Values);
        EXPECT_EQ(view.FrontSpeed, expected.FrontSpeed);
        EXPECT_EQ(view.RearSpeed, expected.RearSpeed);
        EXPECT_EQ(view.FrontVelocity, expected.FrontVelocity);
        EXPECT_EQ(view.RearVelocity, expected.RearVelocity);
    }

    test::TModel7Setup Logger;
    TController Controller;
    TDataLogStore Store;
    TAnalysisConfig Config;
};

TEST_F(RunDisplayTest, RunTimeStartsAtTheRunAndSessionTimeRunsOnThroughPauses)
{
    const TRunView run = ComputeRun(Store, Controller, DefaultChartLayout(), Config, 1);
    EXPECT_EQ(run.FirstSample, 6000);
    EXPECT_EQ(run.ShownCount, 6000);
    EXPECT_EQ(run.Session, 0);
    EXPECT_EQ(run.X[0], 0);
    EXPECT_DOUBLE_EQ(run.X[5999], 5999 * 0.002);

    const TRunView session = ComputeRun(Store, Controller, DefaultChartLayout(), Config, -1);
    EXPECT_EQ(session.FirstSample, 0);
    EXPECT_EQ(session.ShownCount, 18100);      // the short stretch between runs is shown too
    EXPECT_DOUBLE_EQ(session.X[6000], 14.0);   // 7000 ticks after the first sample
    EXPECT_DOUBLE_EQ(session.X[12000], 28.0);  // the short stretch
    EXPECT_DOUBLE_EQ(session.X[12100], 30.0);  // the third run
    EXPECT_EQ(session.Values.size(), 4u);
    EXPECT_EQ(session.Values[0].size(), 18100u);

    const TRunView last = ComputeRun(Store, Controller, DefaultChartLayout(), Config, -2);
    EXPECT_EQ(last.Session, 1);
    EXPECT_EQ(last.FirstSample, 18100);
}

// The table path gives the controller's own values bit for bit, in every unit.
TEST_F(RunDisplayTest, ChannelValuesAreTheControllersBitForBit)
{
    const TDisplayArray layout = {{1, 1, {}},  {2, 1, {}},  {3, 1, {}},  {4, 12, {}}, {4, 13, {}},
                                  {5, 14, {}}, {6, 2, {}},  {6, 16, {}}, {6, 17, {}}, {7, 2, {}},
                                  {7, 0, {}},  {8, 11, {}}, {8, 2, {}},  {13, 1, {}}};
    ExpectTheControllersValues(Store, layout, ComputeRun(Store, Controller, layout, Config, 0));
}

// Readings beyond the tables' 10 bits, here and there over many blocks of samples, get the
// controller's own values too, and the controller ends holding the range's last sample.
TEST_F(RunDisplayTest, ReadingsBeyondTenBitsAreTheControllersAndItEndsOnTheLastSample)
{
    std::vector<TLogSample> samples = Store.Samples;
    for (size_t i = 5; i < 6000; i += 97) {
        samples[i].Analog[i % 6] = static_cast<uint16_t>(i % 2 == 0 ? 0xFFFF : 1024 + i);
        samples[i + 1].Analog[(i + 3) % 6] = 1023;
    }
    samples[5999].Analog[2] = 2000;  // the run's last sample
    TDataLogStore store;
    store.SamplePeriod = kPeriodMs;
    store.SetSamples(std::move(samples));
    const TDisplayArray layout = {{epFrontTravel, euTravelPercent, {}}, {epRearTravel, euMm, {}},
                                  {epVerticalAccel, euG, {}},           {epFrontAccel, euG, {}},
                                  {epBatteryVolt, euVolt, {}},          {epFrontTravel, euRawVolt, {}}};
    const TRunView view = ComputeRun(store, Controller, layout, Config, 0);
    ASSERT_EQ(view.ShownCount, 6000);
    std::vector<uint16_t> held;
    for (int32_t k = 0; k < Controller.InputCount(); ++k)
        held.push_back(Controller.GetInputRaw(k));

    ExpectTheControllersValues(store, layout, view);
    for (int32_t k = 0; k < Controller.InputCount(); ++k)
        EXPECT_EQ(held[k], Controller.GetInputRaw(k)) << "input " << k;
}

// Readings of 1023, the tables' last, and of exactly 1024, the first beyond them, on every input,
// in the blocks of 256 samples the decode works in: a block of 1023 only, one of 1024 only, one
// of both in turn, and one with a single 1024 among riding readings. Each gets the controller's
// own values.
TEST_F(RunDisplayTest, ReadingsOf1023And1024AreTheControllersInEveryBlock)
{
    constexpr int32_t kBlock = 256;
    std::vector<TLogSample> samples = Store.Samples;
    using TReading = std::optional<uint16_t>;
    auto setBlock = [&](int32_t block, auto reading) {
        for (int32_t i = block * kBlock; i < (block + 1) * kBlock; ++i)
            for (int a = 0; a < 6; ++a)
                if (const TReading raw = reading(i, a))
                    samples[static_cast<size_t>(i)].Analog[a] = *raw;
    };
    setBlock(1, [](int32_t, int) { return TReading(1023); });
    setBlock(2, [](int32_t, int) { return TReading(1024); });
    setBlock(3, [](int32_t i, int a) { return TReading((i + a) % 2 == 0 ? 1023 : 1024); });
    setBlock(4, [](int32_t i, int a) { return i == 4 * kBlock + 100 + a ? TReading(1024) : std::nullopt; });
    TDataLogStore store;
    store.SamplePeriod = kPeriodMs;
    store.SetSamples(std::move(samples));
    // Travels and the battery show 0 beyond 10 bits; raw volts and accelerations do not, so a
    // table read past its end shows.
    const TDisplayArray layout = {{epFrontTravel, euTravelPercent, {}}, {epRearTravel, euMm, {}},
                                  {epVerticalAccel, euG, {}},           {epLateralAccel, euG, {}},
                                  {epBatteryVolt, euVolt, {}},          {epRearTravel, euRawVolt, {}}};
    const TRunView view = ComputeRun(store, Controller, layout, Config, 0);
    ASSERT_EQ(view.FirstSample, 0);  // the blocks start at the run's first sample
    ExpectTheControllersValues(store, layout, view);
}

// A range's values depend on that range alone: a run shown again after the cursor decoded a
// sample of fast riding elsewhere, and a channel recomputed then, equal the first display.
TEST_F(RunDisplayTest, ARangeGivesTheSameValuesWhateverWasDecodedBefore)
{
    const TDisplayArray layout = {
        {epFrontSpeed, euKmh, {}}, {epRearSpeed, euTps, {}}, {epFrontTravel, euTravelPercent, {}}};
    const TRunView first = ComputeRun(Store, Controller, layout, Config, 1);
    ASSERT_EQ(first.FrontSpeed[0], 0);

    auto decodeElsewhere = [&] {
        Controller.ResetDecoder();
        for (int32_t i = 3000; i < 3100; ++i)
            Controller.DecodeSample(Store.Samples[i]);
        ASSERT_GT(Controller.FrontSpeed, 1);
    };
    decodeElsewhere();
    const TRunView again = ComputeRun(Store, Controller, layout, Config, 1);
    ExpectTheSameArrays(again, first);
    EXPECT_EQ(again.FrontDiscarded, first.FrontDiscarded);
    EXPECT_EQ(again.RearDiscarded, first.RearDiscarded);
    EXPECT_EQ(again.Events.FrontLocks, first.Events.FrontLocks);
    EXPECT_EQ(again.Events.RearLocks, first.Events.RearLocks);
    EXPECT_EQ(again.Events.FrontBottoms, first.Events.FrontBottoms);
    EXPECT_EQ(again.Events.RearBottoms, first.Events.RearBottoms);

    decodeElsewhere();
    EXPECT_EQ(ComputeChannel(Store, Controller, layout[0], first.FirstSample, first.ShownCount), first.Values[0]);
}

// A range computed into the memory of a longer one, which growing does not clear, writes every
// element: none of the old memory's contents (a value no computation gives) shows through, and
// the arrays equal those of the range computed into new memory.
TEST_F(RunDisplayTest, ARangeInTheMemoryOfALongerOneWritesEveryElement)
{
    const TDisplayArray layout = {
        {epFrontTravel, euTravelPercent, {}}, {epRearSpeed, euTps, {}}, {epVerticalAccel, euG, {}}};
    TRunView view = ComputeRun(Store, Controller, layout, Config, -1);  // the session, 18100 samples
    auto spoil = [](auto& array) {
        std::fill(array.begin(), array.end(), -1234.5f);
        array.clear();  // the memory stays, and ComputeRun sizes the array in it again
    };
    spoil(view.X);
    spoil(view.FrontSpeed);
    spoil(view.RearSpeed);
    spoil(view.FrontVelocity);
    spoil(view.RearVelocity);
    for (TSingleDynArray& values : view.Values)
        spoil(values);

    ComputeRun(Store, Controller, layout, Config, 1, view);
    const TRunView fresh = ComputeRun(Store, Controller, layout, Config, 1);
    ASSERT_EQ(view.ShownCount, 6000);
    ExpectTheSameArrays(view, fresh);
}

TEST_F(RunDisplayTest, ValuesSpeedsAndVelocities)
{
    // Front travel rises by one raw count per sample from 40 % of full travel.
    const uint16_t start = test::FrontTravelRaw(Logger, 0.4 * Logger.FrontTravel);
    for (int32_t i = 0; i < 6000; ++i)
        Store.Samples[i].Analog[0] = static_cast<uint16_t>(start - i / 10);
    const TRunView view = ComputeRun(Store, Controller, {{epFrontTravel, euTravelPercent, {}}}, Config, 0);
    EXPECT_NEAR(view.Values[0][0], 40, 0.2);
    EXPECT_NEAR(view.FrontSpeed[3000], 20, 0.5);
    EXPECT_NEAR(view.RearSpeed[3000], 20, 0.5);

    // One count per ten samples: 0.2533 / 1024 m per 20 ms.
    EXPECT_EQ(view.FrontVelocity[0], 0);
    EXPECT_EQ(view.FrontVelocity[1], 0);
    EXPECT_EQ(view.FrontVelocity[5999], 0);
    const double perCount = 0.2533 / 1024;
    EXPECT_NEAR(view.FrontVelocity[9], perCount * 500 / kPeriodMs, 1e-4);  // samples 8 and 10 straddle a step
    EXPECT_NEAR(view.FrontVelocity[5], 0, 1e-6);
    EXPECT_NEAR(view.FrontVelocity[2], 0, 1e-6);
}

// The first velocity computed is that of sample 2, from samples 1 and 3; those of samples 0 and
// 1 and of the last sample stay 0. The travels differ at every sample, so a velocity computed
// for sample 1 (from samples 0 and 2) would not be 0.
TEST_F(RunDisplayTest, VelocitiesStartAtSampleTwoAsCentralDifferences)
{
    // Each sample 7 raw counts deeper in front and 9 at the rear, starting again every 90 and
    // 60 samples.
    constexpr int32_t kCount = 6000;  // the first run
    for (int32_t i = 0; i < kCount; ++i) {
        Store.Samples[i].Analog[0] = static_cast<uint16_t>(880 - (i % 90) * 7);
        Store.Samples[i].Analog[1] = static_cast<uint16_t>(890 - (i % 60) * 9);
    }
    const TRunView view = ComputeRun(Store, Controller, DefaultChartLayout(), Config, 0);
    ASSERT_EQ(view.ShownCount, kCount);

    // The travels in metres, as the controller gives them sample by sample.
    std::vector<float> frontTravel(kCount);
    std::vector<float> rearTravel(kCount);
    Controller.ResetDecoder();
    for (int32_t i = 0; i < kCount; ++i) {
        Controller.DecodeSample(Store.Samples[i]);
        frontTravel[i] = Controller.GetParamValue(epFrontTravel);
        rearTravel[i] = Controller.GetParamValue(epRearTravel);
    }
    struct TWheel {
        const char* Name;
        const TSingleDynArray& Velocity;
        const std::vector<float>& Travel;
    };
    for (const TWheel& wheel :
         {TWheel{"front", view.FrontVelocity, frontTravel}, TWheel{"rear", view.RearVelocity, rearTravel}}) {
        SCOPED_TRACE(wheel.Name);
        ASSERT_NE(wheel.Travel[2], wheel.Travel[0]);
        EXPECT_EQ(wheel.Velocity[0], 0);
        EXPECT_EQ(wheel.Velocity[1], 0);
        EXPECT_EQ(wheel.Velocity[kCount - 1], 0);
        // Over two sample periods in milliseconds, to m/s.
        int32_t wrong = -1;
        for (int32_t i = 2; i < kCount - 1 && wrong < 0; ++i) {
            const double expected = (double{wheel.Travel[i + 1]} - wheel.Travel[i - 1]) * 500 / kPeriodMs;
            if (std::abs(wheel.Velocity[i] - expected) > 1e-6 * std::max(1.0, std::abs(expected)))
                wrong = i;
        }
        EXPECT_EQ(wrong, -1) << "velocity of sample " << wrong;
    }
    // Two steps of 7 (front) and 9 (rear) counts in two periods of 2 ms.
    EXPECT_NEAR(view.FrontVelocity[2], 14 * test::kFrontMetresPerCount / 0.004, 1e-4);
    EXPECT_NEAR(view.RearVelocity[2], 18 * test::kRearMetresPerCount / 0.004, 1e-4);
}

TEST_F(RunDisplayTest, DeepTravelGivesABottomingOnTheTravelChannel)
{
    for (int32_t i = 2000; i < 2100; ++i)
        Store.Samples[i].Analog[1] = test::RearTravelRaw(Logger, 0.95 * Logger.RearTravel);
    const TRunView view = ComputeRun(Store, Controller, DefaultChartLayout(), Config, 0);
    ASSERT_EQ(view.Events.RearBottoms.size(), 1u);
    EXPECT_EQ(view.Events.RearBottoms[0].StartSample, 2000);
    EXPECT_EQ(view.Events.RearBottoms[0].EndSample, 2099);
    EXPECT_TRUE(view.Events.RearBottoms[0].Flag);
    EXPECT_TRUE(view.Events.FrontBottoms.empty());
}

// The wheels apart: the front turns at 30 km/h, the rear at 20 km/h and stands for a second from
// 6 s. Each speed array, and each speed channel, holds its own wheel's speed, and the lock is the
// rear wheel's.
TEST_F(RunDisplayTest, EachWheelKeepsItsOwnSpeedAndLocks)
{
    std::vector<TLogSample> samples = test::RidingSamples(1000, 6000, 30, 20, Logger);
    for (size_t i = 3000; i < 3500; ++i) {
        samples[i].RearPulses = samples[3000].RearPulses;
        samples[i].RearPulseTime = samples[3000].RearPulseTime;
    }
    TDataLogStore store;
    store.SamplePeriod = kPeriodMs;
    store.SetSamples(std::move(samples));
    const TDisplayArray layout = {{epRearSpeed, euKmh, {}}, {epFrontSpeed, euKmh, {}}, {epRearSpeed, euTps, {}}};
    const TRunView view = ComputeRun(store, Controller, layout, Config, 0);
    for (int32_t i : {2000, 2999, 5000}) {
        EXPECT_NEAR(view.FrontSpeed[i], 30, 0.5) << i;
        EXPECT_NEAR(view.RearSpeed[i], 20, 0.5) << i;
        EXPECT_EQ(view.Values[0][i], view.RearSpeed[i]) << i;
        EXPECT_EQ(view.Values[1][i], view.FrontSpeed[i]) << i;
    }
    EXPECT_LT(view.RearSpeed[3400], 5);
    EXPECT_NEAR(view.FrontSpeed[3400], 30, 0.5);
    ExpectTheControllersValues(store, layout, view);

    EXPECT_TRUE(view.Events.FrontLocks.empty());
    // The stand is a braking lock, back-dated to where the rear wheel began to slow down; the
    // rear wheel's first pulses come later than the front wheel's, which counts as locks too.
    ASSERT_FALSE(view.Events.RearLocks.empty());
    const TEventRecord& lock = view.Events.RearLocks.back();
    EXPECT_EQ(lock.StartSample, 3000);
    EXPECT_TRUE(lock.Flag);
    EXPECT_GT(lock.EndSample, 3500);
    for (const TEventRecord& start : std::span(view.Events.RearLocks).first(view.Events.RearLocks.size() - 1))
        EXPECT_LT(start.EndSample, 250);
}

TEST(Layouts, DefaultsAndValidation)
{
    const TDisplayArray panel = DefaultPanelLayout();
    ASSERT_EQ(panel.size(), 11u);
    const std::pair<uint8_t, uint8_t> expected[] = {{2, 1},  {3, 1}, {4, 12}, {5, 12}, {6, 2}, {7, 2},
                                                    {8, 11}, {9, 5}, {10, 0}, {11, 1}, {12, 1}};
    for (size_t k = 0; k < panel.size(); ++k) {
        EXPECT_EQ(panel[k].Param, expected[k].first);
        EXPECT_EQ(panel[k].UnitCode, expected[k].second);
    }
    EXPECT_EQ(UnitCount(EcuParams[4].Units), 3);
    EXPECT_EQ(NthUnit(EcuParams[6].Units, 1), 16);
    EXPECT_EQ(NthUnit(EcuParams[6].Units, 9), 17);
    EXPECT_EQ(NthUnit(0, 0), 0);

    TController undefined;  // no device model: nothing is defined
    TDisplayArray layout = DefaultChartLayout();
    ValidateLayout(layout, undefined);
    EXPECT_TRUE(layout.empty());
}

}  // namespace
}  // namespace zkt
