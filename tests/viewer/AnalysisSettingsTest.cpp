/*
 * Tests how the analysis configuration maps to its dialog controls and to the ini file. Fractions
 * show as whole percents and speeds as whole numbers, SameAnalysisConfig compares every field, and
 * CheckLimits reports one wrong soft/hard pair at a time. Each test runs a TAnalysisConfig through
 * the mapping functions and checks the result field by field.
 */
#include "AnalysisSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zkt {
namespace {

TEST(AnalysisSettings, ShownAsWholePercentAndSpeedsAndReadBack)
{
    TAnalysisConfig config;  // 0.8, 0.9, 0.8, 0.9, 0.6, 10, 50
    config.MinSpeed = 10.4f;
    config.MaxDecel = 42.5f;  // halves go to the even neighbour
    config.InvertedSuspension = true;
    const TAnalysisControls shown = AnalysisControls(config);
    // 0.8 shows as 80, the speed factor 0.6 as 60, MinSpeed 10.4 as 10 and MaxDecel 42.5 as 42.
    EXPECT_EQ(shown, (TAnalysisControls{80, 90, 80, 90, 60, 10, 42, true}));

    const TAnalysisConfig back = AnalysisFromControls(shown);
    // Fractions come back as the same single values they were shown from.
    EXPECT_EQ(back.FrontSoftLimit, 0.8f);
    EXPECT_EQ(back.FrontHardLimit, 0.9f);
    EXPECT_EQ(back.FRSpeedFactor, 0.6f);
    EXPECT_EQ(back.MinSpeed, 10.0f);  // 10.4 is stored as 10 once read back
    // The read-back differs from the original, because 10 is not 10.4 and 42 is not 42.5; the
    // comparison notices the rounding.
    EXPECT_FALSE(SameAnalysisConfig(back, config));
    config.MinSpeed = 10;
    config.MaxDecel = 42;
    // Once the two rounded fields are set to their shown values the configurations match, so the
    // round trip changed no other field.
    EXPECT_TRUE(SameAnalysisConfig(back, config));
}

TEST(AnalysisSettings, ANumberThatIsNoneShowsAsZero)
{
    TAnalysisConfig config;
    config.MaxDecel = std::nanf("");
    // The control holds an integer, so a NaN needs a defined value; here it is 0.
    EXPECT_EQ(AnalysisControls(config).MaxDecel, 0);
}

TEST(AnalysisSettings, EveryFieldCountsInTheComparison)
{
    const TAnalysisConfig base;
    float TAnalysisConfig::*fields[] = {&TAnalysisConfig::FrontSoftLimit, &TAnalysisConfig::FrontHardLimit,
                                        &TAnalysisConfig::RearSoftLimit,  &TAnalysisConfig::RearHardLimit,
                                        &TAnalysisConfig::FRSpeedFactor,  &TAnalysisConfig::MinSpeed,
                                        &TAnalysisConfig::MaxDecel};
    for (auto field : fields) {
        TAnalysisConfig other = base;
        // A step of one representable float toward 100 is the smallest possible change, so a
        // comparison with any tolerance would miss it.
        other.*field = std::nextafter(other.*field, 100.0f);
        EXPECT_FALSE(SameAnalysisConfig(base, other));
    }
    TAnalysisConfig inverted = base;
    inverted.InvertedSuspension = true;
    EXPECT_FALSE(SameAnalysisConfig(base, inverted));
    // A fresh default compares equal, so every false result above comes from the one changed
    // field.
    EXPECT_TRUE(SameAnalysisConfig(base, TAnalysisConfig{}));
}

TEST(AnalysisSettings, LimitCheckTable)
{
    const struct {
        int32_t frontSoft, frontHard, rearSoft, rearHard;
        const char* message;  // nullptr: accepted
        TLimitField focus;
    } cases[] = {
        {80, 90, 80, 90, nullptr, {}},
        {80, 80, 80, 80, nullptr, {}},  // equal limits pass
        {95, 90, 80, 90, "You must set the front hard limit higher than soft limit", TLimitField::FrontHardLimit},
        {80, 90, 95, 90, "You must set the rear hard limit higher than soft limit", TLimitField::RearHardLimit},
        // Only one message at a time: the front pair first.
        {95, 90, 95, 90, "You must set the front hard limit higher than soft limit", TLimitField::FrontHardLimit},
        {-5, -10, 0, 0, "You must set the front hard limit higher than soft limit", TLimitField::FrontHardLimit},
    };
    for (const auto& c : cases) {
        // Speed factor 60, MinSpeed 10 and MaxDecel 50 are valid, so only the two limit pairs
        // decide the outcome.
        TAnalysisControls controls{c.frontSoft, c.frontHard, c.rearSoft, c.rearHard, 60, 10, 50, false};
        const auto violation = CheckLimits(controls);
        if (!c.message) {
            EXPECT_FALSE(violation) << c.frontSoft << "/" << c.frontHard << " " << c.rearSoft << "/" << c.rearHard;
            continue;
        }
        ASSERT_TRUE(violation);
        EXPECT_EQ(violation->Message, c.message);
        EXPECT_EQ(violation->Focus, c.focus);
    }
}

}  // namespace
}  // namespace zkt

namespace zkt {
namespace {

TEST(AnalysisSettings, WrittenToConfigAndReadBackAsTheSameSingles)
{
    TMemIniFile ini("/nonexistent/ZKTView.ini");
    TAnalysisConfig config;
    config.FrontSoftLimit = 0.73f;
    config.MaxDecel = 65;
    config.InvertedSuspension = true;
    WriteAnalysisConfig(ini, config);
    // The keys of the Config section come in a fixed order: speed settings, then the four limits,
    // then the flag.
    EXPECT_EQ(ini.ReadSection("Config"),
              (std::vector<std::string>{"FRSpeedFactor", "MinSpeed", "MaxDecel", "FrontSoftLimit", "FrontHardLimit",
                                        "RearSoftLimit", "RearHardLimit", "InvertedSuspension"}));
    // The value read is cast to float before comparing, so 0.73f must come back as the same
    // single, not just a close one.
    EXPECT_EQ(static_cast<float>(ini.ReadFloat("Config", "FrontSoftLimit", 0)), 0.73f);
    EXPECT_EQ(static_cast<float>(ini.ReadFloat("Config", "MaxDecel", 0)), 65.0f);
    EXPECT_TRUE(ini.ReadBool("Config", "InvertedSuspension", false));
}

// Every field goes to the settings file and comes back bit for bit; a file without the section
// gives the defaults.
TEST(AnalysisSettings, ReadBackAsWritten)
{
    // The ini is held in memory and no file exists at that path, so the Config section is missing.
    TMemIniFile empty("/nonexistent/ZKTView.ini");
    const TAnalysisConfig defaults = ReadAnalysisConfig(empty);
    EXPECT_EQ(defaults.FRSpeedFactor, 0.6f);
    EXPECT_EQ(defaults.MinSpeed, 10.0f);
    EXPECT_EQ(defaults.MaxDecel, 50.0f);
    EXPECT_EQ(defaults.FrontSoftLimit, 0.8f);
    EXPECT_EQ(defaults.FrontHardLimit, 0.9f);
    EXPECT_EQ(defaults.RearSoftLimit, 0.8f);
    EXPECT_EQ(defaults.RearHardLimit, 0.9f);
    EXPECT_FALSE(defaults.InvertedSuspension);

    TAnalysisConfig config;
    config.FrontSoftLimit = 0.71f;
    config.FrontHardLimit = 0.83f;
    config.RearSoftLimit = 0.67f;
    config.RearHardLimit = 0.97f;
    config.FRSpeedFactor = 0.45f;
    config.MinSpeed = 12.5f;
    config.MaxDecel = 61.3f;
    config.InvertedSuspension = true;
    TMemIniFile ini("/nonexistent/ZKTView.ini");
    WriteAnalysisConfig(ini, config);
    // None of these values is a whole percent or speed, so the trip through the ini text must keep
    // every float exactly.
    EXPECT_TRUE(SameAnalysisConfig(ReadAnalysisConfig(ini), config));
}

}  // namespace
}  // namespace zkt
