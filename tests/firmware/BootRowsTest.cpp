// Programming and verifying code rows through the simulated bootloader, over the serial
// transport on a pseudo-terminal and over the fake HID device. The simulated flash holds other
// data before the run and takes a write only where bits go from 1 to 0.

#include <gtest/gtest.h>

#include "EcuCommands.h"
#include "HexFiles.h"
#include "HexParser.h"
#include "SimBootloader.h"
#include "SimTransports.h"

namespace zkt::test {
namespace {

using namespace std::string_literals;

// Rows 9 and 13: unit 0x480 (byte address 0x900) = 0x2211, unit 0x481 = 0x0033; unit 0x680
// (byte address 0xD00) = 0xCDAB.
const std::vector<std::string> kRows9And13 = {":040900001122330093", ":020D0000ABCDF7", ":00000001FF"};

class BootRows : public testing::TestWithParam<std::string> {
protected:
    // A fresh simulated logger with a bootloader of this erase mode, switched into it.
    TSimBootloader& EnterBootloader(int eraseMode)
    {
        channel = nullptr;
        boot = nullptr;
        served = ServeLogger(GetParam());
        channel = served->MakeChannel();
        served->Open(*channel);
        channel->SetReadTimeout(2000);  // the programming run's
        boot = std::make_unique<TSimBootloader>(served->Sim, eraseMode);
        const uint8_t cmd = bootSwitch;
        channel->Write(&cmd, 1, false);
        EXPECT_EQ(RequestIdentification(*channel), "KXB" + std::to_string(eraseMode));
        return *boot;
    }

    Tp33CodeRows Load(const std::vector<std::string>& lines, int eraseMode)
    {
        Tp33CodeRows rows;
        rows.LoadFromStrings(lines);
        rows.EraseMode = eraseMode;
        return rows;
    }

    void ProgramAll(Tp33CodeRows& rows)
    {
        for (int i = 0; i < rows.RowCount(); ++i)
            rows.ProgramRow(*channel, i);
    }

    std::unique_ptr<TServedLogger> served;
    ICommChannelPtr channel;
    std::unique_ptr<TSimBootloader> boot;
};

INSTANTIATE_TEST_SUITE_P(Transports, BootRows, testing::Values("USB", "COM"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(BootRows, ProgramsAndVerifiesAFileOverOtherData)
{
    TempDir dir;
    // 6000 units from unit 0x180 (row 3) on: rows 3 to 49, the first block only in part.
    const std::string image = FirmwareImage(3000, 4);
    const std::vector<std::string> lines = SplitLines(HexBySrecCat(dir, image, 0x300));
    for (int mode : {1, 2}) {
        SCOPED_TRACE("erase mode " + std::to_string(mode));
        TSimBootloader& sim = EnterBootloader(mode);
        Tp33CodeRows rows = Load(lines, mode);
        ASSERT_EQ(rows.RowCount(), 47);
        ProgramAll(rows);
        for (int i = 0; i < rows.RowCount(); ++i)
            ASSERT_NO_THROW(rows.VerifyRow(*channel, i)) << "row " << i;
        for (uint32_t k = 0; k < 6000; ++k)
            ASSERT_EQ(sim.Unit(0x180 + k), UnitOf(image, 2 * k)) << "unit " << 0x180 + k;
        // Mode 1 erases each block of 8 rows once (rows 3 to 49: blocks 0 to 6); mode 2 each row.
        EXPECT_EQ(sim.Erases().size(), mode == 1 ? 7u : 47u);
        // Rows 0 to 2 share the first block: erased with it in mode 1, untouched in mode 2.
        EXPECT_EQ(sim.Unit(0x100), mode == 1 ? 0xFFFF : TSimBootloader::OldUnit(0x100));
    }
}

TEST_P(BootRows, ErasesOncePerBlockOrPerRowByEraseMode)
{
    struct Case {
        int mode;
        std::vector<uint32_t> erases;  // row addresses
        uint16_t row10;                // row 10 is not in the file but shares the block of row 9
    };
    for (const Case& c : {Case{1, {0x480}, 0xFFFF}, Case{2, {0x480, 0x680}, TSimBootloader::OldUnit(0x500)}}) {
        SCOPED_TRACE("erase mode " + std::to_string(c.mode));
        TSimBootloader& sim = EnterBootloader(c.mode);
        Tp33CodeRows rows = Load(kRows9And13, c.mode);
        ProgramAll(rows);
        EXPECT_EQ(sim.Erases(), c.erases);
        EXPECT_EQ(rows.Erased(), (std::vector<bool>{true, true}));
        EXPECT_EQ(sim.Unit(0x500), c.row10);
        EXPECT_EQ(sim.Unit(0x480), 0x2211);
        EXPECT_EQ(sim.Unit(0x680), 0xCDAB);
    }
}

TEST_P(BootRows, SendsTheExactEraseAndWriteFrames)
{
    EnterBootloader(1);
    Tp33CodeRows rows = Load({":040900001122334400"}, 1);
    rows.ProgramRow(*channel, 0);
    const std::vector<TSimCommand> erases = served->Sim.CommandsOf(bootErase);
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(erases[0].Params, "\x80\x04\x00"s);
    // Address 0x480; unit 0x480 as 2 bytes, unit 0x481 as its low byte only, then the erased
    // pattern: 0xFFFF as 2 bytes, 0x00FF as 1.
    const std::vector<TSimCommand> writes = served->Sim.CommandsOf(bootWriteRow);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].Params, "\x80\x04\x00\x11\x22\x33"s + std::string(189, '\xFF'));
    // The high byte of an odd unit never reaches the logger, so the row reads back otherwise.
    try {
        rows.VerifyRow(*channel, 0);
        ADD_FAILURE() << "no verify error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Error at 0482: write 4433 read 0033");
    }
}

TEST_P(BootRows, StopsAtAWrongEchoAMissingReplyOrADifference)
{
    struct Case {
        const char* name;
        TSimBootFaults faults;
        bool verify;  // the fault shows in the verify, not in the programming
        std::string error;
    };
    TSimBootloader& sim = EnterBootloader(1);
    const Case cases[] = {
        {"wrong erase echo", {.WrongEcho = {bootErase}}, false, "Error"},
        {"wrong write echo", {.WrongEcho = {bootWriteRow}}, false, "Error"},
        {"wrong read echo", {.WrongEcho = {bootReadRow}}, true, "Error"},
        {"no write reply", {.DropReply = {bootWriteRow}}, false, served->TimeoutText()},
        {"no read reply", {.DropReply = {bootReadRow}}, true, served->TimeoutText()},
        // Unit 0x485 of row 9: offset 5, shown as 0x480 + 2 * 5.
        {"corrupted unit", {.CorruptUnit = 0x485}, true, "Error at 048A: write 00FF read 00FE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tp33CodeRows rows = Load(kRows9And13, 1);
        sim.SetFaults({});
        if (c.verify)
            ProgramAll(rows);
        sim.SetFaults(c.faults);
        try {
            if (c.verify)
                rows.VerifyRow(*channel, 0);
            else
                rows.ProgramRow(*channel, 0);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        sim.SetFaults({});
        DrainInput(*channel);
    }
}

TEST_P(BootRows, FirstUnitOfMemoryIsNotCompared)
{
    TSimBootloader& sim = EnterBootloader(2);
    Tp33CodeRows rows = Load({":04000000ABCD120000"}, 2);
    ProgramAll(rows);
    sim.SetFaults({.CorruptUnit = 0});
    EXPECT_NO_THROW(rows.VerifyRow(*channel, 0));
    sim.SetFaults({.CorruptUnit = 1});
    EXPECT_THROW(rows.VerifyRow(*channel, 0), Exception);
}

}  // namespace
}  // namespace zkt::test
