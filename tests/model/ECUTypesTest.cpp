/*
 * Checks the fixed tables of parameter names, channel names, units, logging states and device
 * models. It also checks that configuration and log records map byte for byte onto their in-memory
 * layout. A maintainer editing a table or a record field sees here which texts, counts and offsets
 * must stay as they are.
 */
#include "ECUTypes.h"

#include <cstring>

#include <gtest/gtest.h>

namespace zkt {
namespace {

TEST(ECUTypes, TablesKeepTheirExactTexts)
{
    EXPECT_EQ(EcuParams[9].Name, "Ambiant temp.");
    EXPECT_EQ(EcuChannelNames[2], "Vert accel.");
    EXPECT_EQ(EcuUnits[0].Text, " V");
    // clang-format off
    EXPECT_EQ(EcuUnits[5].Text, "\xB0" "C");
    // clang-format on
    EXPECT_EQ(LoggingStateNames[4], "Full");
    // One expected unit mask per parameter, in the order of EcuParams; the loop reads one entry
    // per parameter, so this array must cover kEcuParamCount entries.
    const uint32_t expectedUnits[] = {0x0, 0x2, 0x2, 0x2, 0x7000, 0x7000, 0x30004, 0x30004, 0x800, 0x60, 0, 2, 2, 2};
    for (int p = 0; p < kEcuParamCount; ++p)
        EXPECT_EQ(EcuParams[p].Units, expectedUnits[p]) << p;
}

TEST(ECUTypes, DeviceModelsGiveTheirChannelCountsAndSensors)
{
    // Models 2 and 8 have no entry, so the lookup returns null rather than some default model.
    EXPECT_EQ(DeviceModelInfo(2), nullptr);
    EXPECT_EQ(DeviceModelInfo(8), nullptr);
    EXPECT_EQ(DeviceModelInfo(5)->ChannelCount, 9);  // its battery channel 8 exists
    EXPECT_EQ(DeviceModelInfo(6)->BatteryChannel, 14);
    const TDeviceModelInfo& m7 = *DeviceModelInfo(7);
    EXPECT_EQ(m7.ChannelCount, 9);
    EXPECT_EQ(m7.PinLabels[6], "12");
    EXPECT_EQ(m7.Outputs[1].Name, "PWM_LS");
    EXPECT_EQ(m7.DefaultSensors.size(), 5u);
}

TEST(ECUTypes, RecordsAreCopiedAsRawLittleEndianBytes)
{
    TConfigRecord rec{};
    rec.AccelCal[1][4] = 1.0f;  // input 1, left side position
    uint8_t bytes[sizeof rec];
    std::memcpy(bytes, &rec, sizeof rec);
    // AccelCal[1][4] sits at bytes 70 to 74, and 1.0f is 0x3F800000 stored low byte first, so any
    // change in field order or padding before it shows up here.
    EXPECT_EQ((std::vector<uint8_t>(bytes + 70, bytes + 74)), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));

    // Only the first 8 of the 22 bytes are set and the rest are zero. The tick takes four 0xFF
    // bytes, then 250 and 3 land in the front and rear pulse counters, giving 3 − 250 = −247,
    // which wraps to 9.
    const uint8_t raw[22] = {0xFF, 0xFF, 0xFF, 0xFF, 250, 3, 0x34, 0x12};
    TLogSample s;
    std::memcpy(&s, raw, sizeof s);
    EXPECT_EQ(s.Tick, 0xFFFFFFFFu);
    EXPECT_EQ(s.FrontPulseTime, 0x1234);
    EXPECT_EQ(static_cast<uint8_t>(s.RearPulses - s.FrontPulses), 9);  // pulse counters wrap at 256
}

}  // namespace
}  // namespace zkt
