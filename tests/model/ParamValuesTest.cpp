/*
 * Tests how a controller turns a parameter number and a unit number into a value and a display
 * text, on a model-7 controller with known travel and speed. ParamText and ParamValue report a
 * missing value as an empty text, NaN or "Not defined", depending on whether the configuration is
 * valid and the sensor's channel exists. GetParamValue throws EUndefinedParam instead. Sensor
 * channels are resolved in the controller's own input table, and accelerations follow the
 * calibration record. The global DecimalSeparator is changed per case and restored by the fixture.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "ECUClasses.h"
#include "Model7Controller.h"
#include "UlmSensors.h"

namespace zkt {
namespace {

// A model-7 controller with a valid configuration: front travel zero at 600 reading 400
// (0.049472656 m of 0.15 m), front wheel 2.0 m at 2.5 turns per second, logging.
void SetUpModel7(TController& c)
{
    TConfigRecord rec{};
    rec.FrontZeroRaw = 600;
    rec.RearZeroRaw = 600;
    rec.FrontTravel = 0.15f;
    rec.FrontCircumference = 2.0f;
    test::SetUpModel7Controller(c, rec);
    // Without MarkConfigValid the travel parameters give an empty text, as the ConfigValid = false
    // cases show.
    c.MarkConfigValid();
    // Raw 400 against the zero at 600 gives the 0.049472656 m of travel, which is 33.0% of 0.15 m.
    c.Inputs[0].Raw = 400;
    // 2.5 turns per second on a 2.0 m wheel is 5.0 m/s, or 18.0 km/h.
    c.FrontSpeed = 2.5f;
    c.Live.LoggingState = 2;
}

std::string Text(TController& c, uint8_t param, uint8_t unit)
{
    // Preset so that an expected empty result proves ParamText cleared the text rather than
    // leaving it untouched.
    std::string text = "unset";
    c.ParamText(param, unit, text);
    return text;
}

struct Model7 : ::testing::Test {
    TController c;
    // Captured at construction so that TearDown can restore the global separator the cases change.
    char savedSeparator = DecimalSeparator;
    void SetUp() override { SetUpModel7(c); }
    void TearDown() override { DecimalSeparator = savedSeparator; }
};

TEST_F(Model7, ParamTextAcrossUnits)
{
    struct Case {
        uint8_t param, unit;
        char separator;
        std::function<void(TController&)> setup;
        const char* expected;
    };
    // Traced from the setup: 0.049472656 m gives 49 mm, 4.9 cm, 1.95 in. and 33.0%; raw 512 at
    // 204.8 counts per volt is 2.500 V; 18.0 km/h is 11.2 mi/h. The pressure units read the value
    // 3.0 as bar: subtracting 1 gives 2.000 barg, times 14.5 gives 43.5 psi, and 2 × 14.5 gives
    // 29.0 psig. Unit 0 gives the logging state as a number, and -1 shows as 255. The battery
    // range (0, 1024, 18.4) puts raw 1023 at 18.4 V. The rounding cases show 0.125 becoming 0.13,
    // and 123456792 kept to 7 significant digits.
    const Case cases[] = {
        {6, 16, '.', {}, "4.9cm"},
        {6, 15, '.', {}, "49mm"},
        {6, 17, '.', {}, "1.95in."},
        {6, 2, '.', {}, "33.0%"},
        {6, 16, ',', {}, "4,9cm"},
        {6, 0, '.', [](TController& c) { c.Inputs[0].Raw = 512; }, "2.500 V"},
        {6, 0, ',', [](TController& c) { c.Inputs[0].Raw = 512; }, "2,500 V"},
        {4, 14, '.', {}, "18.0km/h"},
        {4, 13, '.', {}, "5.0m/s"},
        {4, 12, '.', {}, "2.50tps"},
        {4, 18, '.', {}, "11.2mi/h"},
        // The pressure units convert any parameter; the speed carries a known value here.
        {4, 8, '.', [](TController& c) { c.FrontSpeed = 3.0f; }, "2.000 barg"},
        {4, 9, '.', [](TController& c) { c.FrontSpeed = 3.0f; }, "43.5 psi"},
        {4, 10, '.', [](TController& c) { c.FrontSpeed = 3.0f; }, "29.0 psig"},
        {10, 16, '.', {}, "Logging"},
        {10, 0, '.', [](TController& c) { c.Live.LoggingState = 7; }, "7"},
        {10, 0, '.', [](TController& c) { c.Live.LoggingState = -1; }, "255"},
        {0, 16, '.', {}, ""},
        {6, 16, '.', [](TController& c) { c.ConfigValid = false; }, ""},
        {6, 2, '.', [](TController& c) { c.Config.FrontTravel = 0; }, "NaN"},  // no travel length
        {6, 2, '.', [](TController& c) { c.Config.FrontTravel = INFINITY; }, "0.0%"},
        {6, 16, '.', [](TController& c) { c.Sensors[slotFrontTravel]->Channel = 9; }, "NaN"},
        {6, 0, '.', [](TController& c) { c.Sensors[slotFrontTravel]->Channel = 9; }, "Not defined"},
        {9, 5, '.', {}, "NaN"},  // no temperature sensor on model 7
        {8, 11, '.', [](TController& c) { c.Inputs[8].Raw = 1023; }, "18.4 V"},
        {8, 11, '.', [](TController& c) { c.Inputs[8].Raw = 0; }, "0.0 V"},
        // clang-format off
        {9, 6, '.',
         [](TController& c) {
             // Channel 7 exists on model 7, so the temperature parameter, undefined without a
             // sensor, becomes defined once this sensor fills the slot.
             c.SetSensor(slotInternalTemp, CreateSensorByName(&c, "MCP9700", 7, 0));
             // Raw 600 converts to infinity, which the text shows as INF.
             c.Inputs[7].Raw = 600;
         },
         "INF\xB0" "F"},
        {9, 5, '.',
         [](TController& c) {
             c.SetSensor(slotInternalTemp, CreateSensorByName(&c, "MCP9700", 7, 0));
             // Raw 102 converts to about -0.195, which rounds to 0 at this unit's decimals and is
             // shown without a minus sign.
             c.Inputs[7].Raw = 102;
         },
         "0\xB0" "C"},
        // clang-format on
        {6, 99, '.', {}, "NaN"},                                          // no such unit
        {6, 99, '.', [](TController& c) { c.ConfigValid = false; }, ""},  // no value, whatever the unit
        // Rounded once to the unit's decimals and at most 7 significant digits, halves away from zero.
        {4, 12, '.', [](TController& c) { c.FrontSpeed = 0.125f; }, "0.13tps"},
        {4, 12, '.', [](TController& c) { c.FrontSpeed = 99.999f; }, "100.00tps"},
        {4, 12, '.', [](TController& c) { c.FrontSpeed = 0.004f; }, "0.00tps"},
        {4, 12, '.', [](TController& c) { c.FrontSpeed = -0.004f; }, "0.00tps"},
        {4, 12, '.', [](TController& c) { c.FrontSpeed = -2.5f; }, "-2.50tps"},
        {4, 12, '.', [](TController& c) { c.FrontSpeed = 1234567.875f; }, "1234568.00tps"},
        {4, 12, '.', [](TController& c) { c.FrontSpeed = 123456792.0f; }, "123456800.00tps"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.param) + "/" + std::to_string(k.unit) + " -> " + k.expected);
        // A fresh controller per case keeps one case's setup from leaking into the next; the
        // fixture's own controller is not used here.
        TController fresh;
        SetUpModel7(fresh);
        if (k.setup)
            k.setup(fresh);
        // Set after the case's setup so that it applies to the ParamText call; TearDown restores
        // the saved value.
        DecimalSeparator = k.separator;
        EXPECT_EQ(Text(fresh, k.param, k.unit), k.expected);
    }
}

TEST(ParamValues, AControllerWithoutModelDefinesNothing)
{
    TController c;
    std::string text;
    // With no model there is no channel table, so the travel sensor cannot be resolved: a physical
    // unit gives NaN, and unit 0 gives "Not defined".
    c.ParamText(6, 16, text);
    EXPECT_EQ(text, "NaN");
    c.ParamText(6, 0, text);
    EXPECT_EQ(text, "Not defined");
    EXPECT_TRUE(std::isnan(c.ParamValue(6, 16)));
    EXPECT_TRUE(std::isnan(c.ParamValue(0, 0)));
    EXPECT_FALSE(c.ParamDefined(4));
    // GetParamValue reports an undefined parameter by throwing, where ParamValue gives NaN and
    // ParamDefined gives false.
    try {
        c.GetParamValue(4);
        ADD_FAILURE();
    } catch (const EUndefinedParam& e) {
        EXPECT_STREQ(e.what(), "Undefined parameter");
    }
}

TEST_F(Model7, ParamValuesInUnits)
{
    EXPECT_FLOAT_EQ(c.ParamValue(6, 15), 49.47266f);
    EXPECT_FLOAT_EQ(c.ParamValue(6, 16), 4.947266f);
    EXPECT_FLOAT_EQ(c.ParamValue(4, 14), 18.0f);
    EXPECT_FLOAT_EQ(c.ParamValue(4, 9), 36.25f);   // 2.5 x 14.5
    EXPECT_FLOAT_EQ(c.ParamValue(4, 10), 21.75f);  // 1.5 x 14.5
    // Parameter 0 gives 0 rather than NaN, although its text is empty.
    EXPECT_EQ(c.ParamValue(0, 16), 0);
    EXPECT_EQ(c.ParamValue(10, 1), 2);
    // Battery: raw 612 of (0, 1024, 18.4) is 10.996 V; "%" gives the charge fraction.
    c.Inputs[8].Raw = 612;
    // 612 / 1024 × 18.4 = 10.996 V.
    EXPECT_NEAR(c.ParamValue(8, 11), 10.996f, 1e-3f);
    // Unit 2 on the battery applies BatteryCapacity to the voltage in unit 11.
    EXPECT_EQ(c.ParamValue(8, 2), c.BatteryCapacity(c.ParamValue(8, 11)));
    EXPECT_NEAR(c.BatteryCapacity(11.0f), 0.15f, 1e-6f);
    // Unit 0 is the input voltage: 612 counts at 204.8 counts per volt, about 2.988 V, independent
    // of the battery's 18.4 V range.
    EXPECT_FLOAT_EQ(c.ParamValue(8, 0), 612 / 204.8f);

    // Not the logger's configuration: travel is missing, the battery is still given.
    c.ConfigValid = false;
    EXPECT_TRUE(std::isnan(c.ParamValue(6, 16)));
    EXPECT_NEAR(c.ParamValue(8, 11), 10.996f, 1e-3f);
    // Still defined: an invalid configuration hides the travel value but not the parameter.
    EXPECT_TRUE(c.ParamDefined(6));
}

TEST_F(Model7, AccelerationsFollowTheCalibration)
{
    TConfigRecord rec = c.Config;
    // Every calibration point starts at 512; only input 0's first two points are changed
    // afterwards.
    for (int k = 0; k < 3; ++k) {
        for (int p = 0; p < 6; ++p)
            rec.AccelCal[k][p] = 512;
    }
    rec.AccelCal[0][0] = 612;  // input 0 reads the vertical axis: 100 counts per g
    rec.AccelCal[0][1] = 412;
    c.SetConfigRecord(rec);
    c.Inputs[2].Raw = 662;  // input 0 on channel 2
    // 662 is 150 counts above 512, the midpoint of 612 and 412, which makes 1.5 g at 100 counts
    // per g.
    EXPECT_FLOAT_EQ(c.GetParamValue(epVerticalAccel), 1.5f);
    // Front acceleration comes from the same sensor; its calibration points all stay at 512 and it
    // reads 0.
    EXPECT_EQ(c.GetParamValue(epFrontAccel), 0);

    // Channel 40 is outside model 7's 9-channel table, so GetParamValue throws, ParamValue gives
    // NaN and ParamDefined gives false.
    c.Sensors[slotAccel1]->Channel = 40;
    EXPECT_THROW(c.GetParamValue(epVerticalAccel), EUndefinedParam);
    EXPECT_TRUE(std::isnan(c.ParamValue(epVerticalAccel, 1)));
    EXPECT_FALSE(c.ParamDefined(epVerticalAccel));
    c.SetSensor(slotAccel1, nullptr);
    // Front acceleration was defined a moment ago, so emptying this slot shows that it depends on
    // the same sensor.
    EXPECT_FALSE(c.ParamDefined(epFrontAccel));

    // Channels are looked up in this controller's table, whatever controller made the sensor.
    TController other;
    other.Model = 6;  // 16 channels
    other.SetupDeviceModel();
    // Channel 12 exists among the other controller's 16 channels but not among c's 9, so the
    // lookup in c fails.
    c.SetSensor(slotAccel1, CreateSensorByName(&other, "ADXL5", 12, 0));
    EXPECT_THROW(c.GetParamValue(epVerticalAccel), EUndefinedParam);
    c.SetSensor(slotFrontTravel, CreateSensorByName(&other, "Potentiometer", 12, 0));
    EXPECT_TRUE(std::isnan(c.ParamValue(epFrontTravel, euRawVolt)));
}

TEST_F(Model7, SensorChannelOutsideTheTable)
{
    // Channel 9 is one past the last index of model 7's 9 channels.
    c.Sensors[slotFrontTravel]->Channel = 9;
    try {
        c.GetParamValue(6);
        ADD_FAILURE();
    } catch (const EUndefinedParam& e) {
        // The message names the channel, unlike the "Undefined parameter" of a controller with no
        // model.
        EXPECT_STREQ(e.what(), "Undefined channel");
    }
    EXPECT_TRUE(std::isnan(c.ParamValue(6, 16)));
    EXPECT_FALSE(c.ParamDefined(6));
}

}  // namespace
}  // namespace zkt
