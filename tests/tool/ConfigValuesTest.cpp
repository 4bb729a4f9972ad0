/*
 * Checks the conversion between the logger's two stored records and the configuration dialog's
 * values. LoadConfigValues turns a TConfigRecord and a TLogSetup into whole inches, millimetres,
 * teeth, minutes, a data-rate index and flags. SaveConfigValues turns such values back into
 * records, starting from the records held before. SavedAfter chains load, edit and save, so the
 * tests can check both what an untouched field keeps bit for bit and what a change recomputes.
 * Expected numbers come from separate formulas in SavedCircumference and SpeedConstOf, not from
 * the code under test, and a sixteen-bit result out of range must raise EConfigRange with a
 * message naming the field and its limit.
 */
#include "ConfigValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace zkt {
namespace {

// Packed record fields are compared as values (+x): a reference to one may be misaligned.

// A circumference as the dialog saves it for a diameter in inches, worked out here on its own.
float SavedCircumference(int inches) { return static_cast<float>((inches + 2) * 3.1416L * 0.0254L); }

// An empty controller's records: every value of SomeValues differs from them.
const TConfigRecords kEmptyHeld{TConfigRecord{}, kDefaultLogSetup};

// Two AccelCal entries at opposite corners, [0][0] and [2][5], show that the whole table is copied
// and not just its first row; every other field is nonzero, so each one's trip through a save is
// visible.
TConfigValues SomeValues()
{
    TConfigValues v;
    v.NFront = 8;
    v.NRear = 12;
    v.FrontDiameter = 26;
    v.RearDiameter = 29;
    v.FrontTravel = 160;
    v.RearTravel = 140;
    v.FrontFullRaw = 957;
    v.RearFullRaw = 900;
    v.AccelCal[0][0] = 612;
    v.AccelCal[2][5] = 401;
    v.Rollover = true;
    v.AutoStartStop = true;
    v.StalledTime = 2;
    v.DataRate = 1;
    return v;
}

// Compares field by field with EXPECT_EQ so that a failure names the field; the calibration table,
// an array, is compared as raw bytes with memcmp.
void ExpectSameValues(const TConfigValues& a, const TConfigValues& b)
{
    EXPECT_EQ(a.NFront, b.NFront);
    EXPECT_EQ(a.NRear, b.NRear);
    EXPECT_EQ(a.FrontDiameter, b.FrontDiameter);
    EXPECT_EQ(a.RearDiameter, b.RearDiameter);
    EXPECT_EQ(a.FrontTravel, b.FrontTravel);
    EXPECT_EQ(a.RearTravel, b.RearTravel);
    EXPECT_EQ(a.FrontFullRaw, b.FrontFullRaw);
    EXPECT_EQ(a.RearFullRaw, b.RearFullRaw);
    EXPECT_EQ(std::memcmp(a.AccelCal, b.AccelCal, sizeof a.AccelCal), 0);
    EXPECT_EQ(a.Rollover, b.Rollover);
    EXPECT_EQ(a.AutoStartStop, b.AutoStartStop);
    EXPECT_EQ(a.StalledTime, b.StalledTime);
    EXPECT_EQ(a.DataRate, b.DataRate);
}

// One load case: the held set-up's sample period and stall samples, and the stall minutes and
// data-rate index the dialog should show for them.
struct TLoadRateCase {
    uint32_t SamplePeriod;
    uint16_t StallSamples;
    int Minutes;
    int DataRate;
};

TEST(LoadConfigValues, StallMinutesAndDataRateFromTheSamplePeriod)
{
    // Minutes are the stall time rounded to the nearest whole minute: 4000 samples at 20000 us is
    // 80 s, or 1.33 min, giving 1; 5000 samples is 100 s, or 1.67 min, giving 2. A period outside
    // the four listed rates gives index -1.
    const TLoadRateCase cases[] = {
        {20000, 6000, 2, 0},    // 50 Hz
        {10000, 12000, 2, 1},   // 100 Hz
        {5000, 12000, 1, 2},    // 200 Hz
        {2000, 60000, 2, 3},    // 500 Hz
        {4000, 15000, 1, -1},   // 250 Hz is no item
        {100000, 3000, 5, -1},  // saved without a rate
        {20000, 4000, 1, 0},    // 1.33 minutes
        {20000, 5000, 2, 0},    // 1.67 minutes
        {0, 3000, 0, -1},       // no period: 0 minutes and no rate instead of a failure
    };
    for (const TLoadRateCase& c : cases) {
        TLogSetup setup = kDefaultLogSetup;
        setup.SamplePeriod = c.SamplePeriod;
        setup.StallSamples = c.StallSamples;
        // A zeroed TConfigRecord isolates the set-up, so minutes and rate depend on SamplePeriod
        // and StallSamples alone.
        const TConfigValues v = LoadConfigValues(TConfigRecord{}, setup);
        EXPECT_EQ(v.StalledTime, c.Minutes) << c.SamplePeriod << " " << c.StallSamples;
        EXPECT_EQ(v.DataRate, c.DataRate) << c.SamplePeriod;
    }
}

TEST(LoadConfigValues, FlagsWheelsTravelAndCalibrationFromTheRecords)
{
    TConfigRecord config{};
    config.FrontTeeth = 8;
    config.RearTeeth = 30;
    config.FrontCircumference = 2.1f;  // a logger's own record: no radius offset
    config.RearCircumference = SavedCircumference(29);
    config.RearRadiusOffset = 0.0254f;
    config.FrontTravel = 0.12f;
    config.RearTravel = 0.15f;
    config.FrontZeroRaw = 957;
    config.RearZeroRaw = 12;
    config.AccelCal[1][3] = 333;
    TLogSetup setup = kDefaultLogSetup;
    // Rollover follows bit 0x02 and AutoStartStop follows bit 0x04; 0xFF shows that the other bits
    // are ignored, and the values taken from the record must not vary with the flags at all.
    for (uint8_t flags : {0x00, 0x02, 0x04, 0xFF}) {
        setup.Flags = flags;
        const TConfigValues v = LoadConfigValues(config, setup);
        EXPECT_EQ(v.Rollover, (flags & 2) != 0);
        EXPECT_EQ(v.AutoStartStop, (flags & 4) != 0);
        EXPECT_EQ(v.NFront, 8);
        EXPECT_EQ(v.NRear, 30);
        EXPECT_EQ(v.FrontDiameter, 26);  // 2.1 / 3.1416 / 0.0254 = 26.3
        // Loaded inches match circumference / (3.1416 x 0.0254) less twice the radius offset in
        // inches: SavedCircumference(29) is 2.4737 m, which is 31 by that divisor, less 2 for the
        // 0.0254 m offset, leaving 29.
        EXPECT_EQ(v.RearDiameter, 29);
        // Travels load from metres to whole millimetres: 0.12 m gives 120 and 0.15 m gives 150.
        EXPECT_EQ(v.FrontTravel, 120);
        EXPECT_EQ(v.RearTravel, 150);
        // The record's zero raw readings load into the FullRaw values unchanged.
        EXPECT_EQ(v.FrontFullRaw, 957);
        EXPECT_EQ(v.RearFullRaw, 12);
        EXPECT_EQ(v.AccelCal[1][3], 333);
    }
}

TEST(LoadConfigValues, ADamagedRecordGivesZerosInsteadOfFailing)
{
    // A NaN circumference, an infinite one and a travel of 1e30 m, which as millimetres would
    // overflow an int, each load as 0.
    TConfigRecord config{};
    config.FrontCircumference = std::numeric_limits<float>::quiet_NaN();
    config.RearCircumference = std::numeric_limits<float>::infinity();
    config.FrontTravel = 1e30f;
    const TConfigValues v = LoadConfigValues(config, kDefaultLogSetup);
    EXPECT_EQ(v.FrontDiameter, 0);
    EXPECT_EQ(v.RearDiameter, 0);
    EXPECT_EQ(v.FrontTravel, 0);
}

// The records saved after a change to the controls loaded from the held records.
TConfigRecords SavedAfter(const TConfigRecords& held, const std::function<void(TConfigValues&)>& change)
{
    // Loads the held records as the controls would see them, applies the change, then saves over
    // the same held records; whatever the change leaves alone is thus checked against what the
    // load-and-save path writes back.
    TConfigValues values = LoadConfigValues(held.Config, held.LogSetup);
    change(values);
    return SaveConfigValues(values, held);
}

// Floats are compared by bit pattern so that a NaN matches itself and 0.0 and -0.0 are told apart,
// neither of which == on floats can do.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// A travel the user did not change is written back exactly as it was loaded, fraction and all,
// also one that makes no sense: the record is the logger's own.
TEST(SaveConfigValues, ALoadedTravelIsWrittenBackAsItWasLoaded)
{
    // 0.1505 m shows as whole millimetres, so rebuilding it from the shown value would lose the
    // fraction; 1e30 and NaN load as 0, yet they must still come back unchanged.
    for (float metres : {0.1505f, 0.12f, 0.2545f, 0.0f, 0.0001f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(metres);
        TConfigRecords held{TConfigRecord{}, kDefaultLogSetup};
        // Sensible teeth and sizes, so that only the travels are in question.
        held.Config.FrontTeeth = held.Config.RearTeeth = 8;
        held.Config.FrontCircumference = held.Config.RearCircumference = SavedCircumference(26);
        held.Config.FrontTravel = metres;
        held.Config.RearTravel = metres;
        const TConfigRecords saved = SavedAfter(held, [](TConfigValues&) {});
        EXPECT_EQ(Bits(saved.Config.FrontTravel), Bits(metres));
        EXPECT_EQ(Bits(saved.Config.RearTravel), Bits(metres));
    }
}

// A speed constant worked out here on its own: metres per pulse over 100 us timer units in km/h.
long double SpeedConstOf(float circumference, int teeth)
{
    // For 8 teeth the divisor is 8 x 5/18 x 100/1000000 = 0.00022222, so SavedCircumference(26),
    // 2.2343 m, gives 10054.4, rounded to 10054.
    return std::nearbyint(circumference / (teeth * 5.0L / 18.0L * 100 / 1000000));
}

struct TLoadedWheel {
    float Circumference;  // metres
    float RadiusOffset;   // metres
    const char* What;
};

struct TWheelChange {
    const char* What;
    std::function<void(TConfigValues&)> Change;
    uint16_t SpeedScale;  // the held set-up's timer unit
    bool FrontSizeKept, FrontConstKept, RearConstKept;
};

// Sizes the diameter edits show rounded to whole inches: a wheel the user leaves alone keeps its
// size bit for bit, and a speed constant changes only with its wheel's size, its teeth or the
// timer unit, then from the size as loaded.
TEST(SaveConfigValues, LoadedWheelSizesAreWrittenBackBitForBitAndSpeedConstantsFollowOnlyTheirOwnChanges)
{
    // The inch sizes in the texts follow the load rule: 2.0 m / 0.0797966 is 25.06 inches, less 2
    // for a 0.0254 m offset, giving 23.06; 1.5 m is 18.80, less 0.79 for 0.01 m, giving 18.0. The
    // last wheel is one float step above 26 inches, so it shows as 26 but its bits differ from
    // SavedCircumference(26).
    const TLoadedWheel wheels[] = {
        {2.0f, 0.0254f, "a new logger's: 23.06 inches, 1.9949 m once rounded"},
        {2.1f, 0.0f, "a logger's own record without radius offset: 26.3 inches"},
        {2.2f, 0.0f, "27.6 inches"},
        {1.5f, 0.01f, "another radius offset: 18.0 inches"},
        {2.3456f, 0.0254f, "27.4 inches"},
        {std::nextafter(SavedCircumference(26), 3.0f), 0.0254f, "a hair above 26 inches"},
    };
    // Each change lists what it edits, the held SpeedScale, and whether the front size and each
    // speed constant must survive; a changed timer unit recomputes both constants while both sizes
    // stay.
    const TWheelChange changes[] = {
        {"data rate, stall time, travels and flags",
         [](TConfigValues& v) {
             v.DataRate = 3;
             v.StalledTime = 2;
             v.FrontTravel = 200;
             v.RearTravel = 100;
             v.AutoStartStop = true;
         },
         100, true, true, true},
        {"rear teeth", [](TConfigValues& v) { v.NRear = 5; }, 100, true, true, false},
        {"front diameter one inch up", [](TConfigValues& v) { ++v.FrontDiameter; }, 100, false, false, true},
        {"nothing, on a logger timing in 50 us units", [](TConfigValues&) {}, 50, true, false, false},
    };
    for (const TLoadedWheel& wheel : wheels) {
        for (const TWheelChange& change : changes) {
            SCOPED_TRACE(std::string(wheel.What) + ", changed: " + change.What);
            // Four teeth and constants unrelated to the size let the test tell a kept constant
            // from a recomputed one.
            TConfigRecords held{TConfigRecord{}, kDefaultLogSetup};
            held.Config.FrontTeeth = held.Config.RearTeeth = 4;
            held.Config.FrontCircumference = held.Config.RearCircumference = wheel.Circumference;
            held.Config.FrontRadiusOffset = held.Config.RearRadiusOffset = wheel.RadiusOffset;
            held.LogSetup.SpeedScale = change.SpeedScale;
            held.LogSetup.FrontSpeedConst = 1111;  // as the logger holds them, whatever its size
            held.LogSetup.RearSpeedConst = 2222;
            // The whole inches the front diameter edit shows, which the front-diameter change
            // raises by one.
            const int frontInches = LoadConfigValues(held.Config, held.LogSetup).FrontDiameter;
            const TConfigRecords saved = SavedAfter(held, change.Change);

            // A changed front size is saved as SavedCircumference of the new inches with a 0.0254
            // m offset, replacing the loaded size and offset; the rear wheel is never edited here,
            // so its size and offset must match bit for bit.
            const float front = change.FrontSizeKept ? wheel.Circumference : SavedCircumference(frontInches + 1);
            EXPECT_EQ(Bits(saved.Config.FrontCircumference), Bits(front));
            EXPECT_EQ(Bits(saved.Config.FrontRadiusOffset), Bits(change.FrontSizeKept ? wheel.RadiusOffset : 0.0254f));
            EXPECT_EQ(Bits(saved.Config.RearCircumference), Bits(wheel.Circumference));
            EXPECT_EQ(Bits(saved.Config.RearRadiusOffset), Bits(wheel.RadiusOffset));
            // Unary + turns the packed field into a value before EXPECT_EQ takes it by reference;
            // a recomputed front constant comes from the size just saved.
            EXPECT_EQ(+saved.LogSetup.FrontSpeedConst, change.FrontConstKept ? 1111 : SpeedConstOf(front, 4));
            // The rear constant uses the saved teeth, so the rear-teeth change to 5 shows up in
            // it.
            EXPECT_EQ(+saved.LogSetup.RearSpeedConst,
                      change.RearConstKept ? 2222 : SpeedConstOf(wheel.Circumference, saved.Config.RearTeeth));
            // Every save writes a SpeedScale of 100, also over a held 50, and that is why the
            // no-edit case recomputes both constants.
            EXPECT_EQ(+saved.LogSetup.SpeedScale, 100);
        }
    }
}

// A size that makes no sense is the logger's own all the same: left alone, it stays.
TEST(SaveConfigValues, ADamagedWheelSizeIsWrittenBackAsLoadedWhileItsWheelIsLeftAlone)
{
    // Zero, negative, huge, infinite and NaN sizes; the rear offset gets the same damaged value,
    // to show that it is kept too.
    for (float metres :
         {0.0f, -2.0f, 1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(metres);
        TConfigRecords held{TConfigRecord{}, kDefaultLogSetup};
        held.Config.FrontTeeth = held.Config.RearTeeth = 8;
        held.Config.FrontCircumference = held.Config.RearCircumference = metres;
        held.Config.RearRadiusOffset = metres;
        // Only the data rate changes, which touches neither wheel.
        const TConfigRecords saved = SavedAfter(held, [](TConfigValues& v) { v.DataRate = 1; });
        EXPECT_EQ(Bits(saved.Config.FrontCircumference), Bits(metres));
        // The front offset, zero in TConfigRecord{}, stays zero.
        EXPECT_EQ(Bits(saved.Config.FrontRadiusOffset), Bits(0.0f));
        EXPECT_EQ(Bits(saved.Config.RearCircumference), Bits(metres));
        EXPECT_EQ(Bits(saved.Config.RearRadiusOffset), Bits(metres));
        // Neither teeth nor size changed, so both constants stay at the defaults.
        EXPECT_EQ(+saved.LogSetup.FrontSpeedConst, kDefaultLogSetup.FrontSpeedConst);
        EXPECT_EQ(+saved.LogSetup.RearSpeedConst, kDefaultLogSetup.RearSpeedConst);
    }
    // Teeth changed on a wheel whose size the diameter edit shows as 0: its speed constant comes
    // from the size shown, as after a changed diameter, not from the damaged one.
    for (float metres : {0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(metres);
        TConfigRecords held{TConfigRecord{}, kDefaultLogSetup};
        held.Config.FrontTeeth = held.Config.RearTeeth = 8;
        held.Config.FrontCircumference = metres;
        held.Config.RearCircumference = SavedCircumference(26);
        // Changing the front teeth to 9 makes the front wheel count as edited, so its size is
        // saved from the 0 inches shown.
        const TConfigRecords saved = SavedAfter(held, [](TConfigValues& v) { v.NFront = 9; });
        // SavedCircumference(0) is 2 x 3.1416 x 0.0254 = 0.1596 m, the size of a 0-inch diameter
        // with its offset.
        EXPECT_EQ(Bits(saved.Config.FrontCircumference), Bits(SavedCircumference(0)));
        EXPECT_EQ(Bits(saved.Config.FrontRadiusOffset), Bits(0.0254f));
        EXPECT_EQ(+saved.LogSetup.FrontSpeedConst, SpeedConstOf(SavedCircumference(0), 9));
        EXPECT_EQ(+saved.LogSetup.RearSpeedConst, kDefaultLogSetup.RearSpeedConst);
    }
}

// One save case: the chosen rate index and stall minutes, with the sample period, five-second
// count and stall samples the set-up should receive.
struct TSaveRateCase {
    int DataRate;
    int Minutes;
    uint32_t SamplePeriod;
    uint16_t FiveSecondCount;
    uint16_t StallSamples;
};

TEST(SaveConfigValues, SamplePeriodFiveSecondCountAndStallSamplesPerDataRate)
{
    // clang-format off
    const TSaveRateCase cases[] = {
        {0, 2, 20000, 250, 6000},
        {1, 1, 10000, 500, 6000},
        {2, 5, 5000, 1000, 60000},
        {3, 2, 2000, 2500, 60000},
        {-1, 5, 100000, 50, 3000},  // no rate selected
    };
    // clang-format on
    for (const TSaveRateCase& c : cases) {
        // Rate 0 with 2 minutes gives a period of 20000 us, FiveSecondCount = 5 s / 20 ms = 250
        // and StallSamples = 120 s / 20 ms = 6000. Rate -1 falls back to 100000 us, so 5 minutes
        // gives 300 s / 0.1 s = 3000.
        TConfigValues v = SomeValues();
        v.DataRate = c.DataRate;
        v.StalledTime = c.Minutes;
        const TLogSetup setup = SaveConfigValues(v, kEmptyHeld).LogSetup;
        EXPECT_EQ(+setup.SamplePeriod, c.SamplePeriod) << c.DataRate;
        EXPECT_EQ(+setup.FiveSecondCount, c.FiveSecondCount) << c.DataRate;
        EXPECT_EQ(+setup.StallSamples, c.StallSamples) << c.DataRate;
        // SpeedScale is 100 whatever the rate.
        EXPECT_EQ(+setup.SpeedScale, 100);
    }
}

TEST(SaveConfigValues, ATwentySixInchWheelWithEightTeeth)
{
    const TConfigRecords saved = SaveConfigValues(SomeValues(), kEmptyHeld);
    const float circumference = SavedCircumference(26);
    EXPECT_EQ(+saved.Config.FrontCircumference, circumference);
    EXPECT_EQ(+saved.Config.FrontRadiusOffset, 0.0254f);
    EXPECT_EQ(+saved.Config.RearRadiusOffset, 0.0254f);
    // For 8 teeth each metre of circumference is worth 1 / (8 x 5/18 x 0.0001) = 4500, so 2.2343 m
    // gives 10054.
    EXPECT_EQ(+saved.LogSetup.FrontSpeedConst, std::nearbyint(circumference * 4500.0L));
    EXPECT_EQ(+saved.LogSetup.FrontSpeedConst, 10054);
    // 29 inches and 12 teeth: 3000 per metre of circumference.
    EXPECT_EQ(+saved.LogSetup.RearSpeedConst, std::nearbyint(SavedCircumference(29) * 3000.0L));
    // Millimetre travels are saved as metres: 160 becomes 0.16.
    EXPECT_EQ(+saved.Config.FrontTravel, 0.16f);
    EXPECT_EQ(+saved.Config.RearTravel, 0.14f);
    EXPECT_EQ(+saved.Config.FrontTeeth, 8);
    EXPECT_EQ(+saved.Config.RearTeeth, 12);
    // FrontFullRaw goes back into the record's FrontZeroRaw field.
    EXPECT_EQ(+saved.Config.FrontZeroRaw, 957);
    EXPECT_EQ(+saved.Config.AccelCal[2][5], 401);
}

TEST(SaveConfigValues, FlagsKeepOnlyTheDialogsBitsAndReservedStaysAsHeld)
{
    TLogSetup held = kDefaultLogSetup;
    // Held flags with only the high bits set, plus a Reserved byte, show which bits a save keeps.
    held.Flags = 0xF8;
    held.Reserved = 0x5A;
    const std::pair<bool, bool> choices[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& [rollover, autoStart] : choices) {
        TConfigValues v = SomeValues();
        v.Rollover = rollover;
        v.AutoStartStop = autoStart;
        const TLogSetup setup = SaveConfigValues(v, {TConfigRecord{}, held}).LogSetup;
        // A saved set-up always has bit 0x01 set, the dialog's two bits as chosen, and none of the
        // held high bits.
        EXPECT_EQ(+setup.Flags, 1 | (rollover ? 2 : 0) | (autoStart ? 4 : 0));
        EXPECT_EQ(+setup.Reserved, 0x5A);
    }
}

TEST(SaveConfigValues, EveryDiameterAndEveryChoiceSurvivesASaveAndAReload)
{
    // Diameters run from 5 to 50 inches, with the rear running the other way, from 50 to 5.
    for (int diameter = 5; diameter <= 50; ++diameter) {
        TConfigValues v = SomeValues();
        v.FrontDiameter = diameter;
        v.RearDiameter = 55 - diameter;
        // With 60 teeth each metre of circumference is worth 600, so even a 50-inch wheel, 52 x
        // 0.0798 = 4.15 m, gives about 2490, well inside sixteen bits.
        v.NFront = v.NRear = 60;
        v.FrontTravel = 10 * diameter;
        v.DataRate = diameter % 4;
        // At rate 3 a 3-minute stall would need 90000 samples, so stall times there stay at 1 or 2
        // minutes; the other rates take 1 to 5.
        v.StalledTime = v.DataRate == 3 ? 1 + diameter % 2 : 1 + diameter % 5;
        v.Rollover = diameter % 2 == 0;
        v.AutoStartStop = diameter % 3 == 0;
        const TConfigRecords saved = SaveConfigValues(v, kEmptyHeld);
        // Reloading the saved records must give back every value that was set.
        ExpectSameValues(LoadConfigValues(saved.Config, saved.LogSetup), v);
    }
}

// A null message means the save must succeed; otherwise it must throw EConfigRange with exactly
// this text.
struct TOverflowCase {
    int DataRate, Minutes, NFront, FrontDiameter, NRear, RearDiameter;
    const char* Message;  // nullptr: saved
};

TEST(SaveConfigValues, SixteenBitFieldsThatWouldOverflowAreRefusedByNameAndLimit)
{
    // Rate 3 stores samples 2 ms apart, so 3 minutes is 180 s / 0.002 s = 90000 samples. One tooth
    // on 21 inches gives 23 x 0.0798 = 1.8353 m x 36000 per metre = 66072. Zero rear teeth would
    // divide by zero, so no value fits.
    const TOverflowCase cases[] = {
        {3, 2, 8, 26, 8, 26, nullptr},  // 60000 stall samples still fit
        {3, 3, 8, 26, 8, 26,
         "The logger's stall samples would be 90000, outside its range of 0 to 65535: choose a shorter stall time or a "
         "lower data rate."},
        {3, 5, 8, 26, 8, 26,
         "The logger's stall samples would be 150000, outside its range of 0 to 65535: choose a shorter stall time or "
         "a lower data rate."},
        {0, 5, 1, 20, 2, 43, nullptr},  // 63199 and 64634
        {0, 1, 1, 21, 8, 26,
         "The logger's front speed constant would be 66072, outside its range of 0 to 65535: choose more teeth or a "
         "smaller front wheel."},
        {0, 1, 8, 26, 2, 44,
         "The logger's rear speed constant would be 66072, outside its range of 0 to 65535: choose more teeth or a "
         "smaller rear wheel."},
        {0, 1, 8, 26, 0, 26,
         "The logger's rear speed constant has no value in its range of 0 to 65535: choose more teeth or a smaller "
         "rear wheel."},
    };
    for (const TOverflowCase& c : cases) {
        TConfigValues v = SomeValues();
        v.DataRate = c.DataRate;
        v.StalledTime = c.Minutes;
        v.NFront = c.NFront;
        v.FrontDiameter = c.FrontDiameter;
        v.NRear = c.NRear;
        v.RearDiameter = c.RearDiameter;
        if (c.Message == nullptr) {
            EXPECT_NO_THROW(SaveConfigValues(v, kEmptyHeld)) << c.NFront << " " << c.FrontDiameter;
            continue;
        }
        // Any exception other than EConfigRange leaves the loop and fails the test.
        try {
            SaveConfigValues(v, kEmptyHeld);
            ADD_FAILURE() << "saved: " << c.Message;
        } catch (const EConfigRange& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(OffsetText, PercentOfTravelLeftWithOneDecimalInTheUsersSeparator)
{
    // The text is the travel left, (1024 - raw) / 1024: 957 gives 67/1024 = 6.54%, shown as 6.5%,
    // and 1023 gives 0.098%, shown as 0.1%.
    const std::pair<uint16_t, const char*> cases[] = {{957, "6.5%"},  {0, "100.0%"},  {1024, "0.0%"},
                                                      {1023, "0.1%"}, {512, "50.0%"}, {1000, "2.3%"}};
    for (const auto& [raw, text] : cases)
        EXPECT_EQ(OffsetText(raw), text) << raw;
    // DecimalSeparator is global, so it is set back to '.' for the tests that follow.
    DecimalSeparator = ',';
    EXPECT_EQ(OffsetText(957), "6,5%");
    DecimalSeparator = '.';
}

}  // namespace
}  // namespace zkt
