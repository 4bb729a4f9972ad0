/*
 * Tests saving and loading a controller's configuration as a byte stream: the magic text
 * "ZKT2cr0", then blocks of a one-byte tag, a two-byte little-endian length and a body, ending at
 * a zero tag (the sensor block, tag 4, carries an entry count where the others carry a length).
 * MakeModel7 builds a known controller and Model7Stream spells out the bytes it must write. The
 * tests compare a save with those bytes, round-trip through TMemoryStream, and feed crafted, wrong
 * or cut streams through Load to check what survives. CountingListener records change
 * notifications, and BurnCounter counts AutoBurn calls on a connected controller.
 */
#include <bit>
#include <cstring>
#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

#include "ECUClasses.h"
#include "Model7Controller.h"
#include "UlmSensors.h"

namespace zkt {
namespace {

using Bytes = std::vector<uint8_t>;

// Taking the left operand by value lets chains such as Text(...) + Bytes{...} + ... build the
// stream left to right without touching the operands.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Copies the characters without the terminating zero, so the magic is seven bytes and sensor names
// carry no terminator, only their two-byte length.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Keeps the flags of every ControllerChanged call in order, so a test can check both how many
// notifications a load sent and what they carried.
struct CountingListener : IControllerListener {
    std::vector<uint8_t> calls;
    void ControllerChanged(TController&, uint8_t flags) override { calls.push_back(flags); }
};

// Written into tag 6 as 67 45 23 01, AB 89, EF CD, then the eight bytes as they stand.
const TGuid kGuid{0x01234567, 0x89AB, 0xCDEF, {0, 1, 2, 3, 4, 5, 6, 7}};

// A model-7 controller: front 1 tooth, rear 2 teeth, front wheel 2.0 m, travel zeros 600 and 700,
// channel 0 with a pull-up of 2 ohms (0.5 S), the default logging set-up and a fixed GUID.
void MakeModel7(TController& c)
{
    TConfigRecord rec{};
    rec.FrontTeeth = 1;
    rec.RearTeeth = 2;
    rec.FrontCircumference = 2.0f;
    rec.FrontZeroRaw = 600;
    rec.RearZeroRaw = 700;
    test::SetUpModel7Controller(c, rec);
    c.SetLogSetup(kDefaultLogSetup);
    c.Inputs[0].Param = 0.5f;
    c.ConfigGuid = kGuid;
    c.GuidValid = true;
}

// The stream of MakeModel7, written out by hand from the block layout: little-endian numbers,
// singles as IEEE bytes (0.2533 = 3E81B08A, 0.1013 = 3DCF7660, 18.4 = 41933333, 2.0 = 40000000).
Bytes Model7Stream()
{
    // Config body: teeth 1 and 2, 2.0 as 00 00 00 40, 20 zero bytes, 600 (58 02) and 700 (BC 02),
    // then 72 zeros: 2+4+20+4+72 = 102 bytes, the length in the tag-2 header.
    const Bytes config = Bytes{1, 2, 0x00, 0x00, 0x00, 0x40} + Zeros(20) + Bytes{0x58, 0x02, 0xBC, 0x02} + Zeros(72);
    // clang-format off
    return Text("ZKT2cr0") +
           Bytes{2, 102, 0} + config +
           Bytes{3, 4, 0, 7, 0, 0, 0} +
           Bytes{4, 6, 0} +
           Bytes{0, 2, 0, 5, 0} + Text("ADXL5") +
           Bytes{1, 3, 0, 5, 0} + Text("ADXL5") +
           Bytes{2, 6, 0, 5, 0} + Text("ADXL5") +
           Bytes{3, 0, 0, 13, 0} + Text("Potentiometer") +
           Bytes{0x58, 0x02, 0xFF, 0xFF, 0x58, 0xFE, 0xFF, 0xFF, 0x8A, 0xB0, 0x81, 0x3E} +  // 600, -424, 0.2533
           Bytes{4, 1, 0, 13, 0} + Text("Potentiometer") +
           Bytes{0xBC, 0x02, 0xFF, 0xFF, 0xBC, 0xFE, 0xFF, 0xFF, 0x60, 0x76, 0xCF, 0x3D} +  // 700, -324, 0.1013
           Bytes{5, 8, 0, 3, 0} + Text("BAT") +
           Bytes{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x00, 0x33, 0x33, 0x93, 0x41} +  // 0, 1024, 18.4
           Bytes{6, 16, 0, 0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0, 1, 2, 3, 4, 5, 6, 7} +
           Bytes{7, 36, 0, 0x00, 0x00, 0x00, 0x3F} + Zeros(32) +
           Bytes{8, 16, 0, 0, 0, 100, 0, 0x20, 0x4E, 0, 0, 0xB8, 0x0B, 0xF4, 0x01, 50, 0, 50, 0} +
           Bytes{0};
    // clang-format on
}

void Load(TController& c, const Bytes& bytes)
{
    TBytesView view(bytes);
    c.LoadFromStream(view);
}

TEST(ConfigStream, Model7ControllerWritesTheGoldenBytes)
{
    TController c;
    MakeModel7(c);
    TMemoryStream stream;
    c.SaveToStream(stream);
    EXPECT_EQ(stream.Bytes(), Model7Stream());
}

TEST(ConfigStream, RoundTripReproducesTheController)
{
    TController source;
    MakeModel7(source);
    source.SetSensor(slotInternalTemp, CreateSensorByName(&source, "Honda Temp", 0, 0));
    TMemoryStream stream;
    source.SaveToStream(stream);

    TController c;
    CountingListener listener;
    c.AddListener(&listener);
    // Rewinds the stream after the save so the load starts at the magic.
    stream.SetPosition(0);
    c.LoadFromStream(stream);
    EXPECT_EQ(listener.calls, std::vector<uint8_t>{cfConfiguration});
    EXPECT_EQ(c.Model, 7u);
    EXPECT_EQ(std::memcmp(&c.Config, &source.Config, sizeof c.Config), 0);
    EXPECT_EQ(std::memcmp(&c.LogSetup, &kDefaultLogSetup, sizeof c.LogSetup), 0);
    EXPECT_EQ(c.ConfigGuid, kGuid);
    EXPECT_TRUE(c.GuidValid);
    // A load leaves the configuration unconfirmed; only MarkConfigValid sets it, as checked at the
    // end.
    EXPECT_FALSE(c.ConfigValid);
    EXPECT_EQ(c.Inputs[0].Param, 0.5f);
    for (int slot = 0; slot < kSensorSlots; ++slot) {
        SCOPED_TRACE(slot);
        const TSensor* a = source.Sensors[slot].get();
        const TSensor* b = c.Sensors[slot].get();
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a == nullptr)
            continue;
        EXPECT_EQ(typeid(*a), typeid(*b));
        EXPECT_EQ(a->Name, b->Name);
        EXPECT_EQ(a->Channel, b->Channel);
        if (auto* pa = dynamic_cast<const TProportionalSensor*>(a)) {
            auto* pb = dynamic_cast<const TProportionalSensor*>(b);
            EXPECT_EQ(pa->RawZero, pb->RawZero);
            EXPECT_EQ(pa->RawFull, pb->RawFull);
            EXPECT_EQ(pa->FullScale, pb->FullScale);
        }
    }
    EXPECT_EQ(c.Sensors[slotInternalTemp]->Param, 0.5f);  // takes its channel's parameter
    c.MarkConfigValid();
    EXPECT_TRUE(c.ConfigValid);
}

TEST(ConfigStream, MagicAndEndOnlyKeepsModelSensors)
{
    TController c;
    MakeModel7(c);
    c.SetSensor(slotInternalTemp, CreateSensorByName(&c, "MCP9700", 7, 0));
    c.SetSensor(slotAtmPressure, CreateSensorByName(&c, "GM MAP", 4, 0));
    c.LogSetup.SamplePeriod = 2000;
    CountingListener listener;
    c.AddListener(&listener);
    // Magic and end tag only: the load still resets the controller to its model's defaults, which
    // is what the checks below see.
    Load(c, Text("ZKT2cr0") + Bytes{0});
    EXPECT_EQ(listener.calls, std::vector<uint8_t>{cfConfiguration});
    EXPECT_EQ(c.Model, 7u);
    for (int slot : {0, 1, 2, 3, 4, 6})
        EXPECT_EQ(c.Sensors[slot], nullptr) << slot;
    EXPECT_NE(c.Sensors[slotBattery], nullptr);
    EXPECT_NE(c.Sensors[slotInternalTemp], nullptr);
    EXPECT_EQ(+c.LogSetup.SamplePeriod, 20000u);
    EXPECT_FALSE(c.GuidValid);
    EXPECT_EQ(c.ConfigGuid, TGuid{});
}

TEST(ConfigStream, WrongMagicChangesNothing)
{
    TController c;
    MakeModel7(c);
    CountingListener listener;
    c.AddListener(&listener);
    // Wrong last magic character, a magic cut short, and no bytes at all: each must throw before
    // anything is applied.
    for (const Bytes& bytes : {Text("ZKT2cr1") + Bytes{0}, Text("ZKT"), Bytes{}}) {
        try {
            Load(c, bytes);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid stream format");
        }
    }
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_NE(c.Sensors[slotAccel0], nullptr);
    EXPECT_EQ(c.ConfigGuid, kGuid);
}

TEST(ConfigStream, CraftedBlocks)
{
    struct Case {
        const char* name;
        Bytes blocks;  // after the magic
        std::function<void(const TController&)> check;
    };
    // Tag 3, length 4, model 7 as a 32-bit little-endian number; cases that set channel parameters
    // put it first.
    const Bytes model7 = Bytes{3, 4, 0, 7, 0, 0, 0};
    // Each case is the bytes after the magic and a check of the loaded controller. In the
    // model-cut case the first block sets 7,0,1,0 = 0x00010007; the second says length 4 but only
    // the byte 9 remains, so only the low byte is overwritten, giving 0x00010009.
    const Case cases[] = {
        {"long config block: first 102 bytes, 8 skipped",
         Bytes{2, 110, 0, 9} + Zeros(101) + Bytes{1, 1, 1, 1, 1, 1, 1, 1} + Bytes{3, 4, 0, 5, 0, 0, 0},
         [](const TController& c) {
             EXPECT_EQ(+c.Config.FrontTeeth, 9);
             EXPECT_EQ(c.Model, 5u);
         }},
        {"short config block leaves the rest zero", Bytes{2, 50, 0} + Bytes(50, 0x11),
         [](const TController& c) {
             EXPECT_EQ(+c.Config.FrontTeeth, 0x11);
             EXPECT_EQ(+c.Config.AccelCal[2][5], 0.0f);
             // Bytes 28 and 29 of the config, both 0x11 here, fall inside the 50 given; AccelCal
             // lies beyond them and stays zero.
             EXPECT_EQ(+c.Config.RearZeroRaw, 0x1111);
         }},
        {"short set-up block changes only its first bytes", Bytes{8, 4, 0, 5, 6, 50, 0},
         [](const TController& c) {
             // Four bytes: Flags 5, Reserved 6, SpeedScale 50 as 50,0; SamplePeriod lies past them
             // and keeps its default 20000.
             EXPECT_EQ(+c.LogSetup.Flags, 5);
             EXPECT_EQ(+c.LogSetup.Reserved, 6);
             EXPECT_EQ(+c.LogSetup.SpeedScale, 50);
             EXPECT_EQ(+c.LogSetup.SamplePeriod, 20000u);
         }},
        {"channel parameters: two values, 2 bytes skipped",
         model7 + Bytes{7, 10, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0xAA, 0xBB, 8, 1, 0, 7, 0},
         [](const TController& c) {
             EXPECT_EQ(c.Inputs[0].Param, 1.0f);
             EXPECT_EQ(c.Inputs[1].Param, 2.0f);
             EXPECT_EQ(c.Inputs[2].Param, 0.0f);
             // The trailing AA BB were skipped, so the next header was read as tag 8 rather than
             // from inside the block.
             EXPECT_EQ(+c.LogSetup.Flags, 7);  // reading went on after the block
         }},
        {"more values than channels: the nine are taken, the rest dropped",
         model7 + Bytes{7, 48, 0} + Bytes(48, 0x3F) + Bytes{8, 1, 0, 7},
         [](const TController& c) {
             // 48 bytes hold twelve floats of 0x3F3F3F3F; the ninth channel, index 8, gets one,
             // and the last three are dropped.
             EXPECT_EQ(c.Inputs[8].Param, std::bit_cast<float>(0x3F3F3F3Fu));
             EXPECT_EQ(+c.LogSetup.Flags, 7);  // reading went on after the block
         }},
        {"short model block stays in step with the blocks", Bytes{3, 1, 0, 7, 8, 1, 0, 7},
         [](const TController& c) {
             EXPECT_EQ(c.Model, 7u);
             EXPECT_EQ(+c.LogSetup.Flags, 7);
         }},
        {"model cut by the end of the stream keeps the bytes it loses", Bytes{3, 4, 0, 7, 0, 1, 0, 3, 4, 0, 9},
         [](const TController& c) { EXPECT_EQ(c.Model, 0x00010009u); }},
        {"empty channel-parameter block", model7 + Bytes{7, 0, 0, 8, 1, 0, 7},
         [](const TController& c) {
             EXPECT_EQ(c.Inputs[0].Param, 0.0f);
             EXPECT_EQ(+c.LogSetup.Flags, 7);
         }},
        {"unknown tag skipped whole", Bytes{9, 3, 0, 4, 4, 4} + model7,
         [](const TController& c) { EXPECT_EQ(c.Model, 7u); }},
        {"short GUID block", Bytes{6, 4, 0, 1, 2, 3, 4} + model7,
         [](const TController& c) {
             // Four bytes cannot hold a GUID: the block is skipped and the GUID stays invalid,
             // while the model block after it still loads.
             EXPECT_FALSE(c.GuidValid);
             EXPECT_EQ(c.Model, 7u);
         }},
        {"unknown sensor name makes an empty slot",
         model7 + Bytes{4, 1, 0, 3, 0, 0, 4, 0} + Text("Nope") + Bytes{8, 1, 0, 7},
         [](const TController& c) {
             // Slot 3, channel 0, name length 4: no sensor is created under "Nope", and reading
             // continues with tag 8.
             EXPECT_EQ(c.Sensors[slotFrontTravel], nullptr);
             EXPECT_EQ(+c.LogSetup.Flags, 7);
         }},
        {"count beyond the stream stops at its end", Bytes{4, 0xFF, 0xFF, 1, 2, 0, 5, 0} + Text("ADXL5"),
         [](const TController& c) {
             // Count 0xFFFF, but one entry (slot 1, channel 2, "ADXL5") is all there is; the load
             // stops at the end without throwing.
             ASSERT_NE(c.Sensors[slotAccel1], nullptr);
             EXPECT_EQ(c.Sensors[slotAccel1]->Channel, 2);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TController c;
        Load(c, Text("ZKT2cr0") + k.blocks);
        k.check(c);
        // Whatever the case, the loader must leave its loading flag cleared and its update nesting
        // back at zero.
        EXPECT_FALSE(c.Loading);
        EXPECT_EQ(c.UpdateCount(), 0);
    }
}

TEST(ConfigStream, SlotIndexAboveSevenFailsAfterTheClosingPart)
{
    TController c;
    CountingListener listener;
    c.AddListener(&listener);
    try {
        // Model block 7, then a sensor block with count 1 whose entry names slot 8.
        Load(c, Text("ZKT2cr0") + Bytes{3, 4, 0, 7, 0, 0, 0, 4, 1, 0, 8, 0, 0, 0, 0, 0});
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid stream format");
    }
    // The failure comes after the model and the closing notification, so both happened and the
    // flags are restored.
    EXPECT_EQ(c.Model, 7u);  // applied before the failure
    EXPECT_FALSE(c.Loading);
    EXPECT_EQ(c.UpdateCount(), 0);
    EXPECT_EQ(listener.calls.size(), 1u);
}

TEST(ConfigStream, EveryTruncationLoadsWithoutFailure)
{
    const Bytes full = Model7Stream();
    // Seven bytes is the magic alone; every longer prefix up to one byte short of the full stream
    // must load.
    for (size_t n = 7; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        TController c;
        Load(c, Bytes(full.begin(), full.begin() + static_cast<long>(n)));
        EXPECT_FALSE(c.Loading);
        EXPECT_EQ(c.UpdateCount(), 0);
        // A sensor entry cut before its name ends makes no sensor from stale values.
        for (const auto& sensor : c.Sensors) {
            if (sensor) {
                EXPECT_TRUE(sensor->Name == "ADXL5" || sensor->Name == "Potentiometer" || sensor->Name == "BAT");
            }
        }
    }
    // Cut inside the slot-3 entry, right after its slot index: slots 0 to 2 only.
    const Bytes head = Text("ZKT2cr0") + Bytes{4, 6, 0, 0, 2, 0, 5, 0} + Text("ADXL5") + Bytes{3};
    // Count 6, one full entry for slot 0, then only the slot index 3: slot 0 is made, slots 1 and
    // 3 stay empty.
    TController c;
    Load(c, head);
    EXPECT_NE(c.Sensors[slotAccel0], nullptr);
    EXPECT_EQ(c.Sensors[slotAccel1], nullptr);
    EXPECT_EQ(c.Sensors[slotFrontTravel], nullptr);
}

struct BurnCounter : IControllerLink {
    int* burns;
    explicit BurnCounter(int* b) : burns(b) {}
    void AutoBurn() override { ++*burns; }
    void StopPolling() override {}
};

TEST(ConfigStream, ConnectedControllerNeverBurnsAndChecksTheGuid)
{
    TController c;
    int burns = 0;
    c.SetLink(std::make_unique<BurnCounter>(&burns));
    MakeModel7(c);
    c.Inputs[0].Param = 0.25f;  // read from the logger
    c.Connected = true;
    c.ConfigValid = true;
    c.DeviceGuid = kGuid;
    // Counting starts at the load, so any burn while setting up is not counted.
    burns = 0;
    Load(c, Model7Stream());
    EXPECT_EQ(burns, 0);
    // The stream's GUID equals DeviceGuid, so ConfigValid stays set; changing D1 below breaks the
    // match and clears it.
    EXPECT_TRUE(c.ConfigValid);           // the stream carries the logger's GUID
    EXPECT_EQ(c.Inputs[0].Param, 0.25f);  // a connected controller keeps its parameters

    c.DeviceGuid.D1 = 1;
    Load(c, Model7Stream());
    EXPECT_FALSE(c.ConfigValid);
}

TEST(ConfigStream, EmptyChannelTableWritesAnEmptyParameterBlock)
{
    TController c;
    c.ConfigGuid = kGuid;
    c.GuidValid = true;
    TMemoryStream stream;
    c.SaveToStream(stream);
    // A default controller: the GUID block, a parameter block of length 0, a set-up block of
    // sixteen zero bytes and the end tag close the stream.
    const Bytes tail = Bytes{0, 0}
                       + Bytes{6, 16, 0, 0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0, 1, 2, 3, 4, 5, 6, 7}
                       + Bytes{7, 0, 0} + Bytes{8, 16, 0} + Zeros(16) + Bytes{0};
    const Bytes& bytes = stream.Bytes();
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
}

}  // namespace
}  // namespace zkt
