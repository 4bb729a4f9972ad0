/*
 * Checks the window's layout builder and its text helpers without building any widgets. The layout
 * is checked as grid cells for the analog labels and output mode groups, with the hints and PWM
 * channel tags that come from the controller's tables or from injected ones. Further tests cover
 * scroll-bar to duty conversion, mode codes of the selected item, and analog and digital input
 * texts. LayoutOf gathers the channel user names the same way the window does before building.
 */
#include "MonitorLayout.h"

#include <gtest/gtest.h>

#include "ECUClasses.h"

namespace zkt {
namespace {

// The layout of the controller's own tables, as the window builds it.
TMonitorLayout LayoutOf(const TController& controller)
{
    std::vector<std::string> names;
    for (int i = 0; i < controller.InputCount(); ++i)
        names.push_back(ChannelUserName(controller, i));
    return BuildMonitorLayout(controller.Inputs, names, controller.Outputs);
}

TEST(MonitorLayout, Model7HasNineInputsInColumnsOfFourAndSixLowSideOutputsEachWithItsPwmChannel)
{
    TController controller;
    controller.Model = 7;
    controller.SetupDeviceModel();
    const TMonitorLayout layout = LayoutOf(controller);

    ASSERT_EQ(layout.AnLabels.size(), 9u);
    // Inputs fill columns of four: index i goes to column i / 4, row i % 4.
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(layout.AnLabels[i].Column, cells[i].first) << i;
        EXPECT_EQ(layout.AnLabels[i].Row, cells[i].second) << i;
    }
    // Hint lines are separated by "\r"; the window's tooltip shows the same text split by "\n".
    EXPECT_EQ(layout.AnLabels[0].Hint, "Pin 16\rUsed for Front travel");
    EXPECT_EQ(layout.AnLabels[2].Hint, "Pin 18\rUsed for Front accel.");
    EXPECT_EQ(layout.AnLabels[4].Hint, "Pin 20\rNot used");
    EXPECT_EQ(layout.AnLabels[8].Hint, "Used for Battery");  // the battery channel has no pin text

    const char* names[] = {"INJ", "PWM_LS", "LS1", "LS2", "LS3", "LS4"};
    const char* pins[] = {"7", "8", "1", "2", "3", "4"};
    ASSERT_EQ(layout.ModeGroups.size(), 6u);
    ASSERT_EQ(layout.PwmChannels.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const TModeGroupPlace& group = layout.ModeGroups[static_cast<size_t>(i)];
        EXPECT_FALSE(group.HighSide);
        EXPECT_TRUE(group.Pwm);
        EXPECT_EQ(group.Column, i);
        EXPECT_EQ(group.Row, 0);
        EXPECT_EQ(group.Caption, names[i]);
        EXPECT_EQ(group.Hint, std::string("Pin ") + pins[i] + "\rNot used");
        const TPwmChannelPlace& channel = layout.PwmChannels[static_cast<size_t>(i)];
        // For model 7 each output drives its own channel with the same index, so output * 256 +
        // channel index is i * 256 + i.
        EXPECT_EQ(channel.Tag, i * 256 + i);
        EXPECT_EQ(channel.Output(), i);
        EXPECT_EQ(channel.Partner(), -1);
        EXPECT_EQ(channel.Name, names[i]);
        EXPECT_EQ(FindPwmChannel(layout.PwmChannels, i), i);
    }
}

TEST(MonitorLayout, HighSideOutputsOutputsWithoutPwmAndSharedChannelsFromAnInjectedTable)
{
    // clang-format off
    const TOutputDatas outputs = {
        {"HS0", "10", 1, 1, -1},  // high side, its own channel
        {"LS1", "11", 0, 0, -1},  // no PWM: no channel
        {"SH2", "12", 0, 1, 0},   // shares the channel of output 0
        {"FW3", "13", 0, 1, 4},   // shares with a later output: no control
        {"OW4", "14", 1, 1, -1},
        {"SH5", "15", 0, 1, 4},
    };
    // clang-format on
    const TMonitorLayout layout = BuildMonitorLayout({}, {}, outputs);
    EXPECT_TRUE(layout.AnLabels.empty());
    ASSERT_EQ(layout.ModeGroups.size(), 6u);
    EXPECT_TRUE(layout.ModeGroups[0].HighSide);
    EXPECT_FALSE(layout.ModeGroups[1].HighSide);
    EXPECT_FALSE(layout.ModeGroups[1].Pwm);
    EXPECT_TRUE(layout.ModeGroups[2].Pwm);

    ASSERT_EQ(layout.PwmChannels.size(), 2u);
    // A tag packs output * 256 + channel index + (partner + 1) * 65536: here output 0, channel 0,
    // partner 2.
    EXPECT_EQ(layout.PwmChannels[0].Tag, 0 * 256 + 0 + 3 * 65536);
    EXPECT_EQ(layout.PwmChannels[0].Name, "HS0 SH2");
    EXPECT_EQ(layout.PwmChannels[0].Hint, "Pin 10\rNot used");
    EXPECT_EQ(layout.PwmChannels[0].Partner(), 2);
    // Output 4, channel 1, partner 5 (6 - 1).
    EXPECT_EQ(layout.PwmChannels[1].Tag, 4 * 256 + 1 + 6 * 65536);
    EXPECT_EQ(layout.PwmChannels[1].Name, "OW4 SH5");

    // Output 1 has no PWM and output 3 shares with a later output, so neither has a channel (-1).
    // Outputs 4 and 5 both find channel 1.
    const std::pair<int, int> owners[] = {{0, 0}, {1, -1}, {2, 0}, {3, -1}, {4, 1}, {5, 1}};
    for (const auto& [output, channel] : owners)
        EXPECT_EQ(FindPwmChannel(layout.PwmChannels, output), channel) << output;
}

TEST(MonitorLayout, OutputsGoInRowsOfTenAndInputsInAsManyColumnsAsTheyNeed)
{
    const TOutputDatas outputs(23, TOutputData{"O", "1", 0, 0, -1});
    const TEcuAnInputs inputs(17);
    const TMonitorLayout layout = BuildMonitorLayout(inputs, {}, outputs);
    EXPECT_EQ(layout.ModeGroups[9].Column, 9);
    EXPECT_EQ(layout.ModeGroups[9].Row, 0);
    EXPECT_EQ(layout.ModeGroups[10].Column, 0);
    EXPECT_EQ(layout.ModeGroups[10].Row, 1);
    // With 23 outputs in rows of ten, index 22 lands in row 2, column 2. With 17 inputs in columns
    // of four, index 16 starts column 4.
    EXPECT_EQ(layout.ModeGroups[22].Column, 2);
    EXPECT_EQ(layout.ModeGroups[22].Row, 2);
    EXPECT_EQ(layout.AnLabels[16].Column, 4);
    EXPECT_EQ(layout.AnLabels[16].Row, 0);
    // Default inputs with no names and no pin text leave only "Not used".
    EXPECT_EQ(layout.AnLabels[16].Hint, "Not used");
    EXPECT_TRUE(layout.PwmChannels.empty());
}

TEST(MonitorTexts, DutyFromTheScrollBarPositionTopIsFull)
{
    // The percentage is 100 minus the position, and the duty is that share of 1024 rounded to the
    // nearest: 1 % gives 10.24, so 10; 15 % gives 153.6, so 154.
    const std::pair<int, int> cases[] = {{0, 1024}, {100, 0}, {50, 512}, {75, 256}, {99, 10}, {95, 51}, {85, 154}};
    for (const auto& [position, duty] : cases) {
        EXPECT_EQ(PwmDuty(PwmPercent(position)), duty) << position;
    }
    EXPECT_EQ(PwmPercent(0), 100);
    EXPECT_EQ(PwmPercent(100), 0);
}

TEST(MonitorTexts, ModeCodesOfTheSelectedItem)
{
    struct TCase {
        bool Pwm;
        int Item;
        std::optional<uint8_t> Code;
    };
    // In a PWM group, item 2 ("PWM") has no mode code and "Normal" at item 3 is code 2. With no
    // selection (-1) there is no code either.
    const TCase cases[] = {
        {true, 0, 0},
        {true, 1, 1},
        {true, 2, std::nullopt},
        {true, 3, 2},
        {false, 0, 0},
        {false, 1, 1},
        {false, 2, 2},  // "Normal" of a group without "PWM"
        {true, -1, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ModeCode(c.Pwm, c.Item), c.Code) << c.Pwm << " " << c.Item;
}

TEST(MonitorTexts, AnalogValuesInVoltsOrCountsAndDigitalInputsAsBits)
{
    // Volts are raw * 5 / 1024 to three decimals: 600 gives 2.9297, shown as "2.930". 2000 is not
    // clamped.
    EXPECT_EQ(AnalogText(600, true), "2.930");
    EXPECT_EQ(AnalogText(1023, true), "4.995");
    EXPECT_EQ(AnalogText(0, true), "0.000");
    EXPECT_EQ(AnalogText(2000, true), "9.766");
    EXPECT_EQ(AnalogText(600, false), "600");
    EXPECT_EQ(ByteToBits(0xA5), "10100101");
    EXPECT_EQ(ByteToBits(0x01), "00000001");
    EXPECT_EQ(ByteToBits(0x80), "10000000");
}

}  // namespace
}  // namespace zkt
