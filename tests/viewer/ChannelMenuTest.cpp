#include "ChannelMenu.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zkt {
namespace {

TEST(ChannelMenuTest, CommandItemsByTheChannelUnderTheMouse)
{
    struct TCase {
        int32_t Ch, Count;
        TChannelCommands Expected;  // remove, move up, move down, export
    } cases[] = {
        // clang-format off
        {0, 4, {false, false, true, false}},  // the first channel: neither removed nor exported
        {0, 1, {false, false, false, false}},
        {1, 4, {true, true, true, true}},
        {3, 4, {true, true, false, true}},   // the last channel cannot move down
        {-1, 4, {false, false, false, false}},  // below the channels, or not from the chart
        // clang-format on
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ChannelCommandsFor(c.Ch, c.Count), c.Expected) << c.Ch << "/" << c.Count;
}

TEST(ChannelMenuTest, WhatAClickDoesToTheLayout)
{
    using K = TChannelEditKind;
    struct TCase {
        int32_t Tag;
        std::optional<uint8_t> Unit;
        int32_t Ch;
        TChannelEdit Expected;
    } cases[] = {
        {kTagRemove, std::nullopt, 2, {K::Remove, 2, -1, {}}},
        {kTagRemove, std::nullopt, -1, {K::None, -1, -1, {}}},
        {kTagMoveUp, std::nullopt, 1, {K::Move, 1, 0, {}}},
        {kTagMoveUp, std::nullopt, 0, {K::None, 0, -1, {}}},
        {kTagMoveDown, std::nullopt, 2, {K::Move, 2, 3, {}}},
        {kTagMoveDown, std::nullopt, 3, {K::None, 3, -1, {}}},
        {kTagExport, std::nullopt, 1, {K::Export, 1, -1, {}}},
        {kTagExport, std::nullopt, -1, {K::None, -1, -1, {}}},
        // Front speed in km/h on the second channel replaces it.
        {epFrontSpeed, euKmh, 1, {K::Replace, 1, -1, {epFrontSpeed, euKmh, {}}}},
        // A parameter of one unit takes it; below the channels a parameter is appended.
        {epVerticalAccel, std::nullopt, -1, {K::Append, 4, -1, {epVerticalAccel, euG, {}}}},
        // A parameter with a unit sub-menu clicked itself does nothing.
        {epFrontTravel, std::nullopt, 1, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlanChannelEdit(c.Tag, c.Unit, c.Ch, 4), c.Expected) << c.Tag << " on " << c.Ch;

    const TDisplayItem a{epFrontTravel, euTravelPercent, {}}, b{epRearTravel, euTravelPercent, {}},
        c{epVerticalAccel, euG, {}};
    TDisplayArray layout{a, b, c};
    ApplyToLayout(layout, PlanChannelEdit(kTagMoveUp, std::nullopt, 2, 3));
    EXPECT_EQ(layout, (TDisplayArray{a, c, b}));
    ApplyToLayout(layout, PlanChannelEdit(kTagRemove, std::nullopt, 1, 3));
    EXPECT_EQ(layout, (TDisplayArray{a, b}));
    ApplyToLayout(layout, PlanChannelEdit(epRearSpeed, euTps, -1, 2));
    EXPECT_EQ(layout.back(), (TDisplayItem{epRearSpeed, euTps, {}}));
    ApplyToLayout(layout, PlanChannelEdit(kTagExport, std::nullopt, 1, 3));
    EXPECT_EQ(layout.size(), 3u);
}

TEST(ChannelMenuTest, TuningInputSetsTheWheelAccelerationLimit)
{
    const char separator = DecimalSeparator;
    struct TCase {
        const char* Text;
        char Separator;
        float Circumference;
        float Expected;  // NaN: the text is no number
    } cases[] = {
        // clang-format off
        {"100", '.', 2.0f, 14.049f},
        {" 100 ", '.', 2.0f, 14.049f},
        {"50,5", ',', 2.0f, 7.0947f},
        {"50.5", ',', 2.0f, NAN},
        {"", '.', 2.0f, NAN},  // what a cancelled box gives
        {"fast", '.', 2.0f, NAN},
        {"100", '.', 0.0f, 200.0f},  // no circumference: nothing changes
        // clang-format on
    };
    for (const TCase& c : cases) {
        DecimalSeparator = c.Separator;
        TController controller;
        controller.Config.FrontCircumference = c.Circumference;
        if (std::isnan(c.Expected)) {
            EXPECT_THROW(ApplyTuningInput(controller, c.Text), EConvertError) << c.Text;
            EXPECT_EQ(controller.MaxWheelAccel, 200.0f);
        } else {
            ApplyTuningInput(controller, c.Text);
            EXPECT_NEAR(controller.MaxWheelAccel, c.Expected, 1e-3) << c.Text;
        }
    }
    DecimalSeparator = separator;
    try {
        TController controller;
        ApplyTuningInput(controller, "x");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid floating point value");
    }
}

}  // namespace
}  // namespace zkt
