/*
 * Checks the live-text helpers and the log sample buffer against fixed inputs and their expected
 * results. Each table row is traced through one formatter, and the failure message names the
 * input. Formatting reads the global DecimalSeparator, so the test that changes it puts it back.
 * The buffer test adds records, checks their packed bytes and Count, reads one back and clears it.
 */
#include "DataLogDynArray.h"
#include "LiveTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zkt {
namespace {

struct TBatteryCase {
    float Percent;
    const char* Text;
};

TEST(FormatBatteryTime, HalfHoursAboveFourteenPercentFiveMinuteStepsBelowAndMinutesAtTheEnd)
{
    // Percent over ten gives hours, rounded to the nearest half hour: 19 gives 1.9, so "2 hour";
    // 17 gives "1.5 hour". Below 1.4 hours it switches to minutes: 14 gives 84, rounded to 85 in
    // five-minute steps; 2 gives 12, which becomes 10. At 1 percent the exact 6 minutes is shown.
    const TBatteryCase cases[] = {
        {100, "10 hour"}, {19, "2 hour"}, {17, "1.5 hour"}, {15, "1.5 hour"},
        {14, "85 min."},  // 14 / 10 is just below 1.4 in single precision
        {10, "60 min."},  {2, "10 min."}, {1, "6 min."},    {0, "0 min."},
    };
    for (const TBatteryCase& c : cases)
        EXPECT_EQ(FormatBatteryTime(c.Percent), c.Text) << c.Percent;
}

TEST(FormatBatteryTime, HalfHoursUseTheUsersDecimalSeparator)
{
    DecimalSeparator = ',';
    EXPECT_EQ(FormatBatteryTime(15), "1,5 hour");
    // DecimalSeparator is global, so it is restored for later tests; a failed EXPECT does not stop
    // this line.
    DecimalSeparator = '.';
}

TEST(LiveTexts, BatteryAndTravelPositionsStayInRangeAndMissingValuesGiveZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(BatteryPercent(0.14f), 14);
    EXPECT_EQ(BatteryPercent(1.0f), 100);
    EXPECT_EQ(BatteryPercent(1.7f), 100);
    EXPECT_EQ(BatteryPercent(-0.2f), 0);
    EXPECT_EQ(BatteryPercent(nan), 0);
    // The gauge shows 100 minus the value, clamped to 0..100: 35.2 gives 64.8, so 65. NaN and
    // infinity give 0.
    EXPECT_EQ(TravelGaugePosition(35.2f), 65);
    EXPECT_EQ(TravelGaugePosition(120), 0);
    EXPECT_EQ(TravelGaugePosition(-5), 100);
    EXPECT_EQ(TravelGaugePosition(nan), 0);
    EXPECT_EQ(TravelGaugePosition(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(TravelPercentText(35.2f), "35 %");
    EXPECT_EQ(TravelPercentText(nan), "- %");
}

struct TMemoryCase {
    uint32_t Capacity;
    int8_t State;
    uint32_t Address;
    uint32_t SamplePeriod;
    const char* Text;
};

TEST(LoggerMemoryText, PercentFullAndMinutesRemaining)
{
    const TMemoryCase cases[] = {
        {2097152, 0, 0, 10000, " 0% full, 15 min. remaining"},
        {8388608, 2, 4194304, 5000, " 50% full, 15 min. remaining"},
        {2097152, 4, 0, 10000, " 100% full, 0 min. remaining"},  // full: used is the capacity
        // 32 MiB: (capacity - used) x 186 does not fit 32 bits.
        {33554432, 0, 0, 10000, " 0% full, 253 min. remaining"},
        {33554432, 1, 16777216, 20000, " 50% full, 253 min. remaining"},
        {0, 0, 0, 10000, " memory size unknown"},
        {0, 4, 4096, 10000, " memory size unknown"},
    };
    for (const TMemoryCase& c : cases) {
        // The zeroed block leaves only LoggingState and LogAddress varying.
        TLiveBlock live{};
        live.LoggingState = c.State;
        live.LogAddress = c.Address;
        EXPECT_EQ(LoggerMemoryText(c.Capacity, live, c.SamplePeriod), c.Text) << c.Capacity << " " << c.Address;
    }
}

TEST(RecordTick, TenthsOfASecondHalvesToEvenAcrossATickWrap)
{
    // Elapsed milliseconds become tenths, with halves rounded to even: 1049 gives 10, 1050 gives
    // 10, 1150 gives 12 and 1250 gives 12.
    EXPECT_EQ(RecordTick(1049, 0), 10u);
    EXPECT_EQ(RecordTick(1050, 0), 10u);
    EXPECT_EQ(RecordTick(1150, 0), 12u);
    EXPECT_EQ(RecordTick(1250, 0), 12u);
    // Unsigned subtraction gives 1100 + 50 = 1150 ms, so 12.
    EXPECT_EQ(RecordTick(1100, 0xFFFFFFFFu - 49), 12u);  // 1150 ms across the wrap
}

TEST(DataLogDynArray, RecordsKeepTheirOrderAndBytesAndAnIndexOutsideFails)
{
    TDataLogDynArray buffer;
    EXPECT_TRUE(buffer.Bytes().empty());
    TLogSample a{};
    a.Tick = 7;
    a.Analog[5] = 0x0304;
    TLogSample b{};
    b.Tick = 8;
    buffer.Add(a);
    buffer.Add(b);
    ASSERT_EQ(buffer.Count(), 2);
    // Each record takes 22 bytes. Analog[5] sits at bytes 20 and 21, low byte first.
    ASSERT_EQ(buffer.Bytes().size(), 44u);
    EXPECT_EQ(buffer.Bytes()[0], 7);
    EXPECT_EQ(buffer.Bytes()[20], 0x04);
    EXPECT_EQ(buffer.Bytes()[21], 0x03);
    EXPECT_EQ(buffer.Bytes()[22], 8);
    TLogSample got{};
    buffer.GetRecord(1, got);
    EXPECT_EQ(got.Tick, 8u);
    EXPECT_THROW(buffer.GetRecord(2, got), ERangeError);
    EXPECT_THROW(buffer.GetRecord(-1, got), ERangeError);
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0);
}

}  // namespace
}  // namespace zkt
