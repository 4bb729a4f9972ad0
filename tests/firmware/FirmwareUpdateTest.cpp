// The firmware update without its window, against the simulated logger and its bootloader over
// the serial transport on a pseudo-terminal and over the fake HID device: probes, whole
// programming runs with every stage they report, and what a refused file, a failure or a stop
// leaves on the logger.

#include "FirmwareUpdate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "EcuCommands.h"
#include "HexFiles.h"
#include "HexParser.h"
#include "SimBootloader.h"
#include "SimTransports.h"

namespace zkt::test {
namespace {

using enum TFlashStage;
using namespace std::chrono_literals;

// Every stage a run reported; stopAt, when set, stops the run at the first report of it.
struct TStageLog {
    TFlashCallback Callback(std::optional<TFlashStage> stopAt = std::nullopt)
    {
        return [this, stopAt](const TFlashProgress& p) {
            Reports.push_back(p);
            return p.Stage != stopAt;
        };
    }
    std::vector<TFlashStage> Stages() const
    {
        std::vector<TFlashStage> stages;
        for (const TFlashProgress& p : Reports)
            stages.push_back(p.Stage);
        return stages;
    }
    std::vector<TFlashProgress> Reports;
};

// The stages of a run of rows rows: stage once per row.
std::vector<TFlashStage> Rows(TFlashStage stage, int rows)
{
    return std::vector<TFlashStage>(static_cast<size_t>(rows), stage);
}

std::vector<TFlashStage> Concat(std::initializer_list<std::vector<TFlashStage>> parts)
{
    std::vector<TFlashStage> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class FirmwareUpdate : public testing::TestWithParam<std::string> {
protected:
    FirmwareUpdate() : served(ServeLogger(GetParam())), channel(served->MakeChannel()), update(channel)
    {
        served->Open(*channel);
        // Generous, so that a loaded machine never looks like a logger that does not answer, and
        // not the programming run's 2000 ms, which the run sets itself.
        channel->SetReadTimeout(1500);
    }

    // A HEX file of image made by srec_cat, at byte address byteOffset.
    std::string HexFile(const std::string& image, uint32_t byteOffset)
    {
        const std::string path = dir.File("fw.hex");
        WriteFileBytes(path, HexBySrecCat(dir, image, byteOffset));
        return path;
    }

    std::string TextFile(const std::string& text)
    {
        const std::string path = dir.File("fw.hex");
        WriteFileBytes(path, text);
        return path;
    }

    int Count(uint8_t cmd) { return static_cast<int>(served->Sim.CommandsOf(cmd).size()); }
    int RowCommands() { return Count(bootErase) + Count(bootWriteRow) + Count(bootReadRow); }

    TempDir dir;
    std::unique_ptr<TServedLogger> served;
    ICommChannelPtr channel;
    TFirmwareUpdate update;
    TStageLog log;
};

INSTANTIATE_TEST_SUITE_P(Transports, FirmwareUpdate, testing::Values("USB", "COM"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(FirmwareUpdate, ProbeTellsTheBootloaderFromTheApplication)
{
    struct Case {
        std::string identity;  // empty: the logger does not answer
        bool bootloader;
    };
    const Case cases[] = {
        {"KXB2", true},  {"KXB9", true},       {"KXB0", false}, {"KXB12", false},
        {"KXBA", false}, {"ZKT R3.14", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        served->Sim.SetIdentity(c.identity);
        served->Sim.SetFaults({.Silent = c.identity.empty()});
        update.Probe();
        EXPECT_EQ(update.Answered(), !c.identity.empty());
        EXPECT_EQ(update.LastProbe(), c.identity);
        EXPECT_EQ(update.InBootloader(), c.bootloader);
    }
}

TEST_P(FirmwareUpdate, ProgramsVerifiesAndSwitchesBackFromTheApplication)
{
    TSimBootloader boot(served->Sim, 1);
    const std::string image = FirmwareImage(5000, 7);  // rows 4 to 82
    const std::string path = HexFile(image, 0x400);
    update.Probe();

    EXPECT_EQ(update.Program(path, log.Callback()), TFlashResult::Programmed);
    EXPECT_EQ(log.Stages(), Concat({{Connecting, Probed, Connected, Programming},
                                    Rows(RowProgrammed, 79),
                                    {Verifying},
                                    Rows(RowVerified, 79),
                                    {SwitchingBack, Probed, SwitchedBack}}));
    // Row I of 79 done: I * 100 div 79, so the last report is 98, not 100.
    EXPECT_EQ(log.Reports[4].Percent, 0);
    EXPECT_EQ(log.Reports[4 + 78].Percent, 98);
    for (uint32_t k = 0; k < 10000; ++k)
        ASSERT_EQ(boot.Unit(0x200 + k), UnitOf(image, 2 * k)) << "unit " << 0x200 + k;
    EXPECT_FALSE(boot.Active());
    EXPECT_EQ(Count(bootSwitch), 2);
    EXPECT_EQ(update.LastProbe(), "ZKT R3.14");
    // Left so after the run.
    EXPECT_EQ(channel->GetReadTimeout(), 2000);
}

TEST_P(FirmwareUpdate, ARunInTheBootloaderTakesItsEraseModeAndNeedsNoSwitchIn)
{
    TSimBootloader boot(served->Sim, 2);
    // Rows 9 and 13, which share a block of 8 rows: erase mode 2 erases each.
    const std::string path = TextFile(":040900001122330093\r\n:020D0000ABCDF7\r\n:00000001FF\r\n");
    update.SwitchMode();
    update.Probe();
    ASSERT_TRUE(update.InBootloader());

    EXPECT_EQ(update.Program(path, log.Callback()), TFlashResult::Programmed);
    EXPECT_EQ(log.Stages(), Concat({{Programming},
                                    Rows(RowProgrammed, 2),
                                    {Verifying},
                                    Rows(RowVerified, 2),
                                    {SwitchingBack, Probed, SwitchedBack}}));
    EXPECT_EQ(boot.Erases(), (std::vector<uint32_t>{0x480, 0x680}));
    EXPECT_EQ(Count(bootSwitch), 2);  // the test's and the one back
    EXPECT_FALSE(boot.Active());
}

TEST_P(FirmwareUpdate, FileWithoutDataStillSwitchesBack)
{
    TSimBootloader boot(served->Sim, 2);
    const std::string path = TextFile(":00000001FF\r\n");
    update.Probe();
    EXPECT_EQ(update.Program(path, log.Callback()), TFlashResult::Programmed);
    EXPECT_EQ(log.Stages(), (std::vector<TFlashStage>{Connecting, Probed, Connected, Programming, Verifying,
                                                      SwitchingBack, Probed, SwitchedBack}));
    EXPECT_EQ(RowCommands(), 0);
    EXPECT_FALSE(boot.Active());
}

// A file that cannot be programmed whole is refused before anything is sent: the logger keeps
// running what it ran, and nothing was erased or written.
TEST_P(FirmwareUpdate, ARefusedFileChangesNothingOnTheLogger)
{
    TSimBootloader boot(served->Sim, 1);
    for (bool inBootloader : {false, true}) {
        if (inBootloader)
            update.SwitchMode();
        for (const TRefusedFile& file : RefusedFiles(dir)) {
            SCOPED_TRACE(std::string(file.Name) + (inBootloader ? " in the bootloader" : " in the application"));
            update.Probe();
            ASSERT_EQ(update.InBootloader(), inBootloader);
            served->Sim.ClearCommands();
            try {
                update.Program(file.Path, log.Callback());
                ADD_FAILURE() << "not refused";
            } catch (const Exception& e) {
                EXPECT_EQ(e.what(), file.Error);
            }
            EXPECT_TRUE(log.Reports.empty());
            EXPECT_TRUE(served->Sim.Commands().empty());
            EXPECT_EQ(boot.Active(), inBootloader);
        }
    }
}

TEST_P(FirmwareUpdate, ABootloaderThatDoesNotAnswerGetsASwitchOnlyAfterAnAnswer)
{
    struct Case {
        const char* name;
        TSimBootFaults boot;
        TSimFaults logger;
        int switches;
    };
    const Case cases[] = {
        // The application answers every probe, so every attempt switches.
        {"the application stays", {.IgnoreSwitch = true}, {}, 3},
        // The first switch reaches a logger that no longer answers; a second one could take it
        // back out of its bootloader.
        {"nothing answers", {}, {.Silent = true}, 1},
    };
    TSimBootloader boot(served->Sim, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot.SetFaults(c.boot);
        update.Probe();
        ASSERT_TRUE(update.Answered());
        served->Sim.SetFaults(c.logger);
        served->Sim.ClearCommands();
        log.Reports.clear();
        EXPECT_EQ(update.Program(HexFile(FirmwareImage(100, 1), 0), log.Callback()), TFlashResult::NoBootloader);
        EXPECT_EQ(log.Stages(), (std::vector<TFlashStage>{Connecting, Probed, Probed, Probed}));
        EXPECT_EQ(Count(bootSwitch), c.switches);
        EXPECT_EQ(RowCommands(), 0);
        served->Sim.SetFaults({});
    }
}

TEST_P(FirmwareUpdate, AFailureOrAStopLeavesTheLoggerInItsBootloader)
{
    const std::string image = FirmwareImage(200, 5);  // from unit 0x80 (row 1) on
    struct Case {
        const char* name;
        TSimBootFaults faults;
        std::optional<TFlashStage> stopAt;
        std::string error;  // empty: stopped, no error
        bool verified;      // rows were read back
    };
    const Case cases[] = {
        {"wrong echo", {.WrongEcho = {bootWriteRow}}, {}, "Error", false},
        {"verify difference", {.CorruptUnit = 0x90}, {}, "Error at 00A0", true},
        {"stopped at the first row", {}, RowProgrammed, "", false},
        {"stopped before switching back", {}, SwitchingBack, "", true},
    };
    TSimBootloader boot(served->Sim, 1);
    const std::string path = HexFile(image, 0x100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        update.Probe();
        boot.SetFaults(c.faults);
        served->Sim.ClearCommands();
        log.Reports.clear();
        try {
            EXPECT_EQ(update.Program(path, log.Callback(c.stopAt)), TFlashResult::Stopped);
            EXPECT_TRUE(c.error.empty()) << "no error";
            EXPECT_EQ(log.Reports.back().Stage, c.stopAt);
        } catch (const Exception& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << e.what();
            EXPECT_FALSE(c.error.empty());
        }
        boot.SetFaults({});
        EXPECT_TRUE(boot.Active());
        EXPECT_EQ(Count(bootReadRow) > 0, c.verified);
        // Only the first run switched: into the bootloader, never back.
        EXPECT_EQ(Count(bootSwitch), &c == cases ? 1 : 0);
    }
    // The next run finds the bootloader and programs the file.
    update.Probe();
    log.Reports.clear();
    EXPECT_EQ(update.Program(path, log.Callback()), TFlashResult::Programmed);
    EXPECT_EQ(log.Stages().front(), Programming);
    EXPECT_FALSE(boot.Active());
}

TEST_P(FirmwareUpdate, ReadsTheBootloaderIdentificationAndItsEcho)
{
    struct Case {
        const char* name;
        TSimBootFaults faults;
        bool staleBytes;  // the answer to a probe waits unread when the id is asked for
        bool echoRight;
    };
    const Case cases[] = {
        {"the right echo", {}, false, true},
        {"a wrong echo", {.WrongEcho = {bootReadId}}, false, false},
        {"stale bytes waiting", {}, true, true},
    };
    TSimBootloader boot(served->Sim, 1);
    update.SwitchMode();
    update.Probe();
    ASSERT_TRUE(update.InBootloader());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot.SetFaults(c.faults);
        if (c.staleBytes) {
            const uint8_t probe = cmdIdentify;
            channel->Write(&probe, 1, true);
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (channel->InCount() < 5 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            ASSERT_EQ(channel->InCount(), 5);  // "KXB1" and its NUL
        }
        const TBootloaderId id = update.ReadBootloaderId();
        EXPECT_EQ(id.Value, TSimBootloader::kIdentification);
        EXPECT_EQ(id.EchoRight, c.echoRight);
    }
}

}  // namespace
}  // namespace zkt::test
