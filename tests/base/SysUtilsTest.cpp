/*
 * Tests the system helpers: half-to-even rounding, range-checked integer conversion, day-count
 * date times, the decimal separator in printed numbers, and Windows-1252 conversion.
 */
#include "SysUtils.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zkt {
namespace {

TEST(SysUtils, RoundsHalvesToEven)
{
    const struct {
        double in, out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, -0.0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(SysUtils, GuardedConversionRefusesWhatACastCannotHold)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2147483648.0 is 2^31, one past the int32 maximum; -2147483649.0 is one below the minimum.
    for (double bad : {nan, inf, -inf, 2147483648.0, -2147483649.0})
        EXPECT_FALSE(TryTrunc32(bad).has_value()) << bad;
    // Truncation goes toward zero, so -2147483648.9 still fits as the int32 minimum.
    EXPECT_EQ(TryTrunc32(-2147483648.9), -2147483647 - 1);
    EXPECT_EQ(TryTrunc32(-7.9), -7);
    EXPECT_EQ(TryRound32(2147483647.4), 2147483647);
    EXPECT_FALSE(TryRound32(2147483647.5).has_value());  // rounds to 2^31
    // Halves go to the even neighbour here as well: -2.5 gives -2.
    EXPECT_EQ(TryRound64(-2.5), -2);
}

TEST(SysUtils, DateTimeCountsDaysFrom1899)
{
    EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2.
    EXPECT_EQ(EncodeDateTime(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDateTime(1970, 1, 1), 25569.0);
    // 18:00 adds three quarters of a day.
    EXPECT_DOUBLE_EQ(EncodeDateTime(2026, 12, 14, 18, 0), 46370.75);

    const TDateTimeParts p = DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 58, 999));
    EXPECT_EQ((std::array{p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.Millisecond}),
              (std::array{2024, 2, 29, 23, 59, 58, 999}));
    const TDateTimeParts before = DecodeDateTime(-1.25);  // 1899-12-28 18:00, a quarter day before the 29th
    EXPECT_EQ((std::array{before.Year, before.Month, before.Day, before.Hour}), (std::array{1899, 12, 28, 18}));
}

TEST(SysUtils, PrintedNumbersTakeTheProgramsDecimalSeparator)
{
    // The global separator is saved and put back before the last check.
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    EXPECT_EQ(WithDecimalSeparator("-1.5E7 or 0.25"), "-1,5E7 or 0,25");
    std::string out = "x=";
    AppendWithDecimalSeparator(out, "2.5");
    EXPECT_EQ(out, "x=2,5");
    DecimalSeparator = saved;
    EXPECT_EQ(WithDecimalSeparator("2.5"), "2.5");
}

TEST(SysUtils, Windows1252RoundTripsEveryByte)
{
    std::string all;
    // Starts at 1, so the string holds no NUL byte.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    // clang-format off
    EXPECT_EQ(Cp1252ToUtf8("\xB0" "C \x80"), "\u00B0C \u20AC");
    // A character with no Windows-1252 byte becomes '?'.
    EXPECT_EQ(Utf8ToCp1252("\u00B0F \u2014 \u4E2D"), "\xB0" "F \x97 ?");
    // clang-format on
    EXPECT_EQ(Utf8ToCp1252("ab\xC3"), "ab?");  // a sequence cut short
}

}  // namespace
}  // namespace zkt
