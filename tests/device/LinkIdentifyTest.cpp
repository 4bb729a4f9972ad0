// Identification and the configuration image against the simulated logger.

#include "SimLinkFixture.h"

#include <cstring>
#include <stdexcept>

#include "Diagnostics.h"
#include "EcuCommands.h"

namespace zkt::test {
namespace {

ZKT_LINK_TEST_SUITE(LinkIdentify);

bool SameRecord(const TConfigRecord& a, const TConfigRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LinkFirmwareVersion, FromTheIdentificationText)
{
    // clang-format off
    const std::pair<const char*, int> cases[] = {
        {"ZKT R3.14", 314}, {"ZKT R2.07 extra", 207}, {"ZKT R1.x4", 100}, {"ZKT R1.4", 104}, {"ZKT R", 0},
        {"ZKT R\xB2.00", (0xB2 - '0') * 100},  // a character, not a digit, still counts by its code
    };
    // clang-format on
    for (const auto& [text, version] : cases)
        EXPECT_EQ(FirmwareVersionOf(text), version) << text;
}

// Runs one identification on this thread, as the polling thread has it run.
class LinkIdentifyOnce : public LinkTest {
protected:
    void Identify(const std::string& text)
    {
        sim.SetIdentity(text);
        controller.IdString = text;
        link.Identify();
    }
};
INSTANTIATE_TEST_SUITE_P(Transports, LinkIdentifyOnce, testing::Values("USB", "COM"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(LinkIdentifyOnce, OnlyAZktConnects)
{
    OpenChannel();
    for (const char* text : {"ZKX R3.14", "ZKT-R3.14", "ZKT r3.14", ""}) {
        Identify(text);
        EXPECT_FALSE(controller.Connected) << text;
    }
    EXPECT_TRUE(sim.Commands().empty());
    Identify("ZKT R3.14");
    EXPECT_TRUE(controller.Connected);
    EXPECT_EQ(controller.FirmwareVersion, 314);
    EXPECT_EQ(controller.Model, 7u);
    EXPECT_EQ(listener.Count(cfConnection), 1);
}

TEST_P(LinkIdentifyOnce, FirstConnectionBurnsTheLoggersOwnConfigurationBack)
{
    OpenChannel();
    Identify("ZKT R3.14");
    ASSERT_TRUE(controller.Connected);
    EXPECT_EQ(CommandTrace(sim), "\x32\x21\x3F\x20\x28");
    EXPECT_TRUE(SameRecord(controller.Config, TImageFields::SampleRecord()));
    EXPECT_EQ(controller.Inputs[0].Param, 0.5f);
    EXPECT_EQ(controller.Inputs[6].Param, 0.125f);
    EXPECT_EQ(controller.Sensors[slotAccel2]->Param, 0.125f);  // the sensor on channel 6
    // The logger's GUID in the platform's layout: u32, u16, u16 little-endian, then 8 bytes.
    const TGuid loggerGuid{0x76543210, 0xBA98, 0xFEDC, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_TRUE(controller.DeviceGuid == loggerGuid);

    // The logger now holds the image the controller built: same record and parameters under
    // a new GUID, which the next identification recognises, so nothing is burnt again.
    const std::string image = sim.ConfigImage();
    ASSERT_EQ(image.size(), 172u);
    EXPECT_EQ(image.substr(0, 6), std::string("\xAA\x00\xA0\x5D\x0A\x00", 6));  // length 170, the magic
    const double time = controller.ConfigTime;
    EXPECT_EQ(image.substr(60, 8), std::string(reinterpret_cast<const char*>(&time), 8));
    EXPECT_EQ(image.substr(22, 2 + 9 * 4), SimImage({}).substr(22, 2 + 9 * 4));  // the parameters
    EXPECT_EQ(image.substr(68), SimImage({}).substr(68));                        // the record length and the record
    sim.ClearCommands();
    Identify("ZKT R3.14");
    EXPECT_TRUE(controller.ConfigValid);
    EXPECT_TRUE(controller.DeviceGuid == controller.ConfigGuid);
    EXPECT_EQ(CommandTrace(sim), "\x32\x21\x3F");
}

TEST_P(LinkIdentifyOnce, DamagedImagesConnectWithWhatTheyHold)
{
    OpenChannel();
    TImageFields wrongMagic;
    wrongMagic.Magic = 0x12345678;
    sim.SetConfigImage(SimImage(wrongMagic));
    Identify("ZKT R3.14");
    EXPECT_TRUE(controller.Connected);
    EXPECT_EQ(controller.Inputs[0].Param, 1.0f / 5110);
    EXPECT_EQ(controller.Inputs[1].Param, 1.0f / 27000);
    EXPECT_EQ(controller.Inputs[6].Param, 0.0f);
    EXPECT_TRUE(controller.DeviceGuid == TGuid{});
    EXPECT_TRUE(SameRecord(controller.Config, TConfigRecord{}));  // not applied: nothing burnt
    EXPECT_TRUE(sim.CommandsOf(cmdWriteConfigImage).empty());

    TImageFields tenParams;
    tenParams.Params = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    sim.SetConfigImage(SimImage(tenParams));
    Identify("ZKT R3.14");
    EXPECT_TRUE(controller.Connected);
    EXPECT_EQ(controller.Inputs[7].Param, 8.0f);
    EXPECT_TRUE(SameRecord(controller.Config, tenParams.Record));

    // A count far beyond the image: the reader stops at its end instead of counting past it.
    TImageFields hugeCount;
    hugeCount.ParamCount = 0x7FFF;
    hugeCount.Params = {9, 9, 9, 9, 9, 9, 9, 9};
    std::string image = SimImage(hugeCount);
    image.resize(2 + 4 + 16 + 2 + 8 * 4);
    image[0] = static_cast<char>(image.size() - 2);
    image[1] = 0;
    sim.SetConfigImage(image);
    Identify("ZKT R3.14");
    EXPECT_TRUE(controller.Connected);
    EXPECT_EQ(controller.Inputs[7].Param, 9.0f);
}

TEST_P(LinkIdentifyOnce, CutRecordIsZeroFilledAndALongOneDropsItsTail)
{
    OpenChannel();
    TImageFields longRecord;
    longRecord.RecordLength = 120;
    std::string image = SimImage(longRecord) + std::string(18, '\x77');
    image[0] = static_cast<char>(image.size() - 2);
    image[1] = static_cast<char>((image.size() - 2) >> 8);
    sim.SetConfigImage(image);
    Identify("ZKT R3.14");
    EXPECT_TRUE(SameRecord(controller.Config, longRecord.Record));

    TImageFields cut;
    cut.Record.RearZeroRaw = 0x1234;
    image = SimImage(cut);
    image.resize(image.size() - 72);  // the record ends where the accelerometer table begins
    image[0] = static_cast<char>(image.size() - 2);
    sim.SetConfigImage(image);
    Identify("ZKT R3.14");
    // Packed fields are read into values first: a reference to them may be misaligned.
    EXPECT_EQ(+controller.Config.RearZeroRaw, 0x1234);
    EXPECT_EQ(+controller.Config.AccelCal[0][0], 0.0f);
}

TEST_P(LinkIdentifyOnce, LogStatusGivesTheCapacity)
{
    OpenChannel();
    const std::pair<uint8_t, uint32_t> cases[] = {{1, 2097152},  {2, 4194304}, {3, 8388608},
                                                  {4, 33554432}, {0, 0},       {5, 0}};
    for (const auto& [code, capacity] : cases) {
        sim.SetLogStatus({0x100, 0x2000, 10, code, 77, true});
        Identify("ZKT R3.14");
        EXPECT_EQ(controller.LogCapacity, capacity) << int(code);
        EXPECT_EQ(controller.SessionStartAddress, 0x2000u);
    }
    // Firmware 1.00 sends no device tick: nothing is left over for the next exchange.
    sim.SetLogStatus({0x100, 0x3000, 10, 2, 0, false});
    Identify("ZKT R1.00");
    EXPECT_EQ(controller.SessionStartAddress, 0x3000u);
    EXPECT_EQ(channel->InCount(), 0);
}

// A logging set-up that could not be read must never be burnt into the logger.
TEST_P(LinkIdentifyOnce, UnreadLogSetupIsNeitherTakenNorBurnt)
{
    OpenChannel();
    sim.SetFaults({.WithholdReply = {cmdReadLogSetup}});
    const TLogSetup before = controller.LogSetup;
    Identify("ZKT R3.14");
    EXPECT_TRUE(controller.Connected);
    EXPECT_EQ(std::memcmp(&controller.LogSetup, &before, sizeof before), 0);
    EXPECT_TRUE(sim.CommandsOf(cmdWriteLogSetup).empty());
    EXPECT_TRUE(sim.CommandsOf(cmdWriteConfigImage).empty());
}

// Raises from the first notification that carries cfConnection.
struct TConnectionRaiser : IControllerListener {
    void ControllerChanged(TController&, uint8_t flags) override
    {
        if (flags & cfConnection)
            throw std::runtime_error("listener failed");
    }
};

// The identification drops a failed automatic burn and a raising listener, but the diagnostics
// output tells of each.
TEST_P(LinkIdentifyOnce, AFailedBurnOrListenerConnectsAndShowsInTheDiagnostics)
{
    std::vector<std::string> lines;  // Identify runs on this thread
    SetDebugOutputHandler([&](const std::string& line) { lines.push_back(line); });
    struct TRestore {
        ~TRestore() { SetDebugOutputHandler(nullptr); }
    } restore;
    OpenChannel();

    link.BurnAckTimeout = 300;
    sim.SetFaults({.WithholdReply = {cmdWriteConfigImage}});
    Identify("ZKT R3.14");
    EXPECT_TRUE(controller.Connected);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Identification: Time out", 0), 0u) << lines[0];

    sim.SetFaults({});
    TConnectionRaiser raiser;
    controller.AddListener(&raiser);
    controller.Connected = false;
    Identify("ZKT R3.14");
    controller.RemoveListener(&raiser);
    EXPECT_TRUE(controller.Connected);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Identification: listener failed");
}

TEST_P(LinkIdentify, PollingThreadConnectsAndBurnsOnce)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return !sim.CommandsOf(cmdReadAnalog).empty(); }));
    const std::string trace = CommandTrace(sim);
    EXPECT_EQ(trace.substr(0, 6), std::string("\x00\x32\x21\x3F\x20\x28", 6));
    EXPECT_EQ(listener.Count(cfConnection), 1);
    EXPECT_EQ(listener.Count(cfConfiguration), 1);
}

TEST(LinkConfigImage, BuildLeavesNoOldBytesWhenTheTableShrinks)
{
    TController controller;
    TControllerLink& link = LinkOf(controller);
    controller.Inputs.resize(8);
    link.BuildConfigImage();
    EXPECT_EQ(controller.ConfigImage->Size(), 168);
    EXPECT_EQ(controller.ConfigImage->Bytes()[0], 166);
    controller.Inputs.resize(2);
    link.BuildConfigImage();
    EXPECT_EQ(controller.ConfigImage->Size(), 144);
    EXPECT_EQ(controller.ConfigImage->Bytes()[0], 142);
    EXPECT_NE(controller.ConfigTime, 0);
}

}  // namespace
}  // namespace zkt::test
