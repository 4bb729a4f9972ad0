#include <cmath>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "SChartUtils.h"
#include "SysUtils.h"

namespace zkt {
namespace {

struct TSpanCase {
    int32_t Level;
    double Seconds;
    const char* Text;
};

TEST(FormatTimeSpan, Table)
{
    const TSpanCase cases[] = {
        {1, 0, "0m00.0s"},
        {1, 65.43, "1m05.4s"},
        {1, 59.95, "1m00.0s"},    // seconds carry into the minute
        {1, 3597, "1h00m00.0s"},  // minutes carry into the hour, seconds 0
        {1, 5, "0m05.0s"},        // seconds padded without hours
        {0, 75, "1m15s"},
        {2, 5.678, "0m05.68s"},
        {-1, 3725, "1h02m"},
        {-1, 3599.5, "1h00m"},
        {-2, 7200, "2h"},
        {-2, 7500, "2h05m"},
        {-2, 30, ""},
        {0, 600, "10m00s"},
        {1, 36125.25, "10h02m05.2s"},  // minutes padded after an hour part
        // Regression: times before the start printed as -0m0-20s; one leading minus, and none on
        // a time that prints as zero.
        {0, -20, "-0m20s"},
        {1, -0.1, "-0m00.1s"},
        {1, -0.04, "0m00.0s"},
        {-1, -3725, "-1h02m"},
        {-2, -30, ""},
        // From two decimals on, seconds short of a minute keep their own text.
        {2, 59.92, "0m59.92s"},
        {2, 59.996, "1m00.00s"},
        {2, 9.96, "0m09.96s"},
        {2, 9.996, "0m10.00s"},
        {3, 20.002, "0m20.002s"},
        // Regression: whole seconds printed 69.7 s as 1m010s and 59.7 s as 0m60s.
        {0, 69.7, "1m10s"},
        {0, 59.7, "1m00s"},
        {0, 9.4, "0m09s"},
        {0, 3599.6, "1h00m00s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeSpan(c.Level, c.Seconds), c.Text) << c.Level << " " << c.Seconds;
}

TEST(DecimalsOf, StepsOfTheTimeGrid)
{
    const std::pair<double, int32_t> cases[] = {{5, 0}, {0.5, 1}, {0.1, 1}, {0.02, 2}, {0.05, 2}, {0.001, 3}};
    for (const auto& [step, decimals] : cases)
        EXPECT_EQ(DecimalsOf(step), decimals) << step;
}

TEST(FormatTimeSpan, UsesTheDecimalSeparatorAndSurvivesNonFinite)
{
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    EXPECT_EQ(FormatTimeSpan(1, 65.43), "1m05,4s");
    DecimalSeparator = saved;
    EXPECT_EQ(FormatTimeSpan(1, std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(FormatTimeSpan(1, std::nan("")), "");
}

TEST(NiceStep, Table)
{
    const std::pair<int32_t, int32_t> cases[] = {{-5, 1},  {0, 1},   {1, 2},   {2, 5},   {4, 5},   {5, 10},   {9, 10},
                                                 {10, 20}, {19, 20}, {20, 30}, {29, 30}, {30, 60}, {1000, 60}};
    for (auto [n, step] : cases)
        EXPECT_EQ(NiceStep(n), step) << n;
}

TEST(NiceTimeStep, Table)
{
    const std::pair<double, double> cases[] = {
        {0.3, 0.5},  {0.5, 0.5},   {7, 10},      {10, 10},         {19, 20},     {20, 30},
        {25, 30},    {35, 60},     {60, 60},     {61, 120},        {113, 120},   {150, 300},
        {600, 1200}, {3600, 3600}, {4000, 7200}, {0.0001, 0.0001}, {1e-7, 1e-7}, {100000, 180000},
    };
    for (auto [x, step] : cases)
        EXPECT_DOUBLE_EQ(NiceTimeStep(x), step) << x;
}

TEST(NiceTimeStep, NonPositiveAndNonFiniteComeBackWithoutLooping)
{
    EXPECT_EQ(NiceTimeStep(0), 0);
    EXPECT_EQ(NiceTimeStep(-3), -3);
    EXPECT_TRUE(std::isinf(NiceTimeStep(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(NiceTimeStep(std::nan(""))));
}

}  // namespace
}  // namespace zkt
