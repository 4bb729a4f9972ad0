// The log download: its address routines and texts as tables, then whole downloads against the
// simulated logger's log memory over both transports.

#include "LogDownload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "EcuCommands.h"
#include "SimLinkFixture.h"
#include "SimLogMemory.h"
#include "Streams.h"
#include "TempDir.h"

namespace zkt::test {
namespace {

TEST(LogDownloadAddresses, RecordsPagesAndRemainders)
{
    struct Case {
        int32_t index;
        int32_t address;
    };
    // 512 pages of 186 records at 22 bytes, 4 bytes spare per page.
    for (const Case& c : {Case{0, 0}, Case{185, 4070}, Case{186, 4096}, Case{187, 4118}, Case{-1, 511 * 4096 + 4070},
                          Case{512 * 186, 0}, Case{-187, 510 * 4096 + 4070}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(LogRecordAddress(c.index, 512), c.address);
    }
    for (const Case& c : {Case{0, 0}, Case{185, 4070}, Case{186, 4096}, Case{186 * 511 + 2, 511 * 4096 + 44}})
        EXPECT_EQ(LogAddressToRecord(c.address), c.index);
    EXPECT_EQ(LogAddressToRecord(4092), 186);  // the spare bytes count as the next page's start

    EXPECT_EQ(UnwrittenInPage(0), 0);
    EXPECT_EQ(UnwrittenInPage(8192), 0);
    EXPECT_EQ(UnwrittenInPage(22), 185);
    EXPECT_EQ(UnwrittenInPage(4096 + 4070), 1);
    EXPECT_EQ(PosMod(-1, 512), 511);
    EXPECT_EQ(PosMod(512, 512), 0);
    EXPECT_EQ(PosMod(7, 512), 7);
}

TEST(LogDownloadTexts, DurationsAndEstimates)
{
    struct Case {
        float seconds;
        const char* text;
    };
    for (const Case& c : {Case{0, " 0 sec."}, Case{45.4f, " 45 sec."}, Case{59.5f, "1 min."}, Case{61, "1 min. 1 sec."},
                          Case{130, "2 min. 8 sec."}, Case{170, "2 min. 48 sec."}, Case{178, "2 min. 56 sec."},
                          Case{179, "3 min."}, Case{180, "3 min."}, Case{180.5f, "3 min."}, Case{600, "10 min."},
                          Case{630, "10 min."}, Case{690, "12 min."}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatDuration(c.seconds), c.text);
    }
    EXPECT_EQ(EstimateText(0, 0, false, 10000), " 0 sec. of run time,  0 sec. download time");
    EXPECT_EQ(EstimateText(6000, 56000, false, 10000), "1 min. of run time,  10 sec. download time");
    EXPECT_EQ(EstimateText(6000, 225000, true, 10000), "1 min. of run time,  10 sec. download time");
    // A 32 MiB memory of records at 500 ms: the run time is taken in 64 bits.
    EXPECT_EQ(EstimateText(1525201, 33554432, false, 500000), "12710 min. of run time, 100 min. download time");
}

// Every progress report of a download.
struct TProgressLog {
    TDownloadCallback Callback(int stopAfter = -1)
    {
        return [this, stopAfter](const TDownloadProgress& p) {
            Reports.push_back(p);
            return stopAfter < 0 || static_cast<int>(Reports.size()) <= stopAfter;
        };
    }
    std::vector<TDownloadProgress> Reports;
};

bool SameSamples(const std::vector<TLogSample>& a, const std::vector<TLogSample>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TLogSample)) == 0;
}

class LogDownloadTest : public LinkTest {
protected:
    void Load(const TSimLogMemory& memory)
    {
        sim.SetLogMemory(memory.Bytes());
        sim.SetLogStatus(memory.Status());
    }
    bool Usb() const { return GetParam() == "USB"; }
    // The byte counts of the log reads of whole pages or their parts.
    std::set<int> ReadSizes() const
    {
        std::set<int> sizes;
        for (const TSimCommand& c : sim.CommandsOf(cmdReadLog))
            if (c.Params.size() == 6)
                sizes.insert(static_cast<uint8_t>(c.Params[4]) | static_cast<uint8_t>(c.Params[5]) << 8);
        sizes.erase(4);  // tick reads
        return sizes;
    }
    // The ends of log access that the logger took (a dropped one is not).
    size_t EndsTaken() const
    {
        const std::vector<TSimCommand> ends = sim.CommandsOf(cmdEndLogAccess);
        return static_cast<size_t>(
            std::count_if(ends.begin(), ends.end(), [](const TSimCommand& c) { return c.Complete; }));
    }
    // Pumps until polling has read the live values count more times.
    bool PollsGoOn(size_t count)
    {
        const size_t polls = sim.CommandsOf(cmdReadLiveBlock).size();
        return PumpUntil([&] { return sim.CommandsOf(cmdReadLiveBlock).size() >= polls + count; });
    }
    void ExpectPollingResumed()
    {
        ASSERT_NE(link.CommThread, nullptr);
        EXPECT_FALSE(link.CommThread->IsPaused());
        EXPECT_TRUE(PollsGoOn(1));
    }
    TempDir dir;
};
INSTANTIATE_TEST_SUITE_P(Transports, LogDownloadTest, testing::Values("USB", "COM"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(LogDownloadTest, TwoSessionsOfSeveralRunsComeWholeWithTheirProgress)
{
    TSimLogMemory memory(1);
    memory.StartSession();
    for (int run : {300, 120, 150})
        memory.AddRun(run);
    memory.StartSession();
    for (int run : {200, 186, 110})
        memory.AddRun(run);
    Load(memory);
    ASSERT_TRUE(Connect());
    sim.ClearCommands();

    TLogDownload download(link);
    EXPECT_FALSE(download.IsEmpty());
    EXPECT_FALSE(download.SessionIsAll());
    EXPECT_EQ(download.LogPageCount, 512);
    EXPECT_EQ(download.LoggedBytes, memory.WriteAddress());
    EXPECT_EQ(download.FastTransfer(), Usb());
    TProgressLog progress;
    download.Download(true, progress.Callback());
    download.Finish();
    EXPECT_FALSE(download.Stopped());

    const TDataLogStore& store = *download.Store();
    EXPECT_TRUE(SameSamples(store.Samples, memory.Held())) << store.Samples.size() << " of " << memory.Held().size();
    EXPECT_EQ(store.RunCount(), 6);
    EXPECT_EQ(store.SessionCount(), 2);
    EXPECT_EQ(store.SamplePeriod, 10u);
    EXPECT_EQ(store.SyncTick, memory.LastTick() + 50);

    // 1066 records fill 5 pages and part of a sixth, read newest first; the run boundaries lie
    // after records 299, 419, 569 (the session's), 769 and 955.
    const std::pair<int, const char*> expected[] = {{0, "Current session"},          {17, "current session, run -1"},
                                                    {33, "current session, run -2"}, {50, "session -1, run -3"},
                                                    {67, "session -1, run -4"},      {83, "session -1, run -5"},
                                                    {100, "session -1, run -5"}};
    ASSERT_EQ(progress.Reports.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(progress.Reports[i].Percent, expected[i].first);
        EXPECT_EQ(progress.Reports[i].RunLabel, expected[i].second);
    }

    const std::set<int> sizes = Usb() ? std::set<int>{256, 252} : std::set<int>{4092};
    EXPECT_EQ(ReadSizes(), sizes);
    const std::vector<std::string> reports = sim.RawReports();
    if (Usb())
        EXPECT_EQ(reports, (std::vector<std::string>{"\x5A\x01", std::string("\x5A\x02\x04", 3), "\x5A\x03"}));
    else
        EXPECT_TRUE(reports.empty());
    EXPECT_EQ(sim.CommandsOf(cmdBeginLogAccess).size(), 1u);
    EXPECT_EQ(sim.CommandsOf(cmdEndLogAccess).size(), 1u);
    ExpectPollingResumed();
}

TEST_P(LogDownloadTest, FileHoldsHeaderDataBlockStreamAndNotesAndIsErasedOnlyWhenSet)
{
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(400);
    memory.AddRun(150);
    Load(memory);
    ASSERT_TRUE(Connect());
    TLogDownload download(link);
    download.Download(false, [](const TDownloadProgress&) { return true; });
    download.Finish();

    const std::string kept = dir.File("kept.ZKTog");
    download.Save(kept, false);
    EXPECT_EQ(sim.Erasures(), 0);
    EXPECT_THROW(download.Save(dir.File("no such folder/log.ZKTog"), true), EFOpenError);
    EXPECT_EQ(sim.Erasures(), 0);  // nothing is erased that is not in a file
    const std::string file = dir.File("log.ZKTog");
    download.Save(file, true);
    EXPECT_EQ(sim.Erasures(), 1);
    EXPECT_EQ(ReadFileBytes(kept), ReadFileBytes(file));

    const std::string bytes = ReadFileBytes(file);
    ASSERT_GE(bytes.size(), 4u);
    const std::string header("\x0A\x00\x00\x00", 4);  // version 10, no panel entries
    EXPECT_EQ(bytes.substr(0, 4), header);
    TMemoryStream stream(bytes.data() + 4, bytes.size() - 4);
    TDataLogStore loaded;
    loaded.LoadFromStream(stream);
    EXPECT_TRUE(SameSamples(loaded.Samples, memory.Held()));
    EXPECT_EQ(loaded.RunCount(), 2);
    std::string magic(7, '\0');
    stream.ReadBuffer(magic.data(), magic.size());
    EXPECT_EQ(magic, "ZKT2cr0");
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path())->path().filename().string().find(".XXXXXX"),
              std::string::npos);
    ExpectPollingResumed();
}

// The logger can only erase everything: a download of the current session alone, with older
// sessions behind it, is saved but never erases the sessions it did not read.
TEST_P(LogDownloadTest, CurrentSessionOnlyIsSavedWithoutErasingTheOlderSessions)
{
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(300);
    memory.StartSession();
    memory.AddRun(200);
    Load(memory);
    ASSERT_TRUE(Connect());
    TLogDownload download(link);
    ASSERT_FALSE(download.SessionIsAll());
    download.Download(false, [](const TDownloadProgress&) { return true; });
    download.Finish();
    EXPECT_FALSE(download.Stopped());
    const std::vector<TLogSample> held = memory.Held();
    const std::vector<TLogSample> current(held.begin() + 186, held.end());  // from the session's first page
    EXPECT_TRUE(SameSamples(download.Store()->Samples, current));
    const std::string file = dir.File("current.ZKTog");
    download.Save(file, true);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(sim.Erasures(), 0);
}

// Over the serial line only: the fake USB bus carries a report a millisecond, as a real one does,
// so the whole 2 MiB memory would take half a minute there, and the transports do not differ in
// what this checks.
class LogDownloadWrapTest : public LogDownloadTest {};
INSTANTIATE_TEST_SUITE_P(Transports, LogDownloadWrapTest, testing::Values("COM"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A wrapped memory with a device tick: every page is older data, and all of it is read (not only
// pages 0 to the write page), so the erase after the save takes nothing unread.
TEST_P(LogDownloadWrapTest, WrappedMemoryIsReadWholeFromThePageAfterTheWritePage)
{
    TSimLogMemory memory(1);
    for (int session = 0; session < 4; ++session) {
        memory.StartSession();
        for (int run = 0; run < 5; ++run)
            memory.AddRun(5000);
    }
    Load(memory);
    ASSERT_GT(memory.WriteAddress() / 4096, 10u);
    ASSERT_TRUE(Connect());
    TLogDownload download(link);
    EXPECT_EQ(download.LoggedBytes, 512u * 4096);
    TProgressLog progress;
    download.Download(true, progress.Callback());
    download.Finish();
    const std::vector<TLogSample> held = memory.Held();
    EXPECT_TRUE(SameSamples(download.Store()->Samples, held))
        << download.Store()->Samples.size() << " of " << held.size();
    EXPECT_EQ(progress.Reports.size(), 513u);
    download.Save(dir.File("all.ZKTog"), true);
    EXPECT_EQ(sim.Erasures(), 1);
}

TEST_P(LogDownloadTest, WriteAddressAtAPageBoundaryDropsNothing)
{
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(100);
    memory.AddRun(2 * 186 - 100);
    Load(memory);
    ASSERT_EQ(memory.WriteAddress(), 2u * 4096);
    ASSERT_TRUE(Connect());
    TLogDownload download(link);
    EXPECT_TRUE(download.SessionIsAll());
    TProgressLog progress;
    download.Download(false, progress.Callback());
    EXPECT_EQ(progress.Reports.size(), 3u);
    EXPECT_TRUE(SameSamples(download.Store()->Samples, memory.Held()));
}

// An empty current session on a page boundary would come to a page count of 0, the whole memory.
TEST_P(LogDownloadTest, EmptyCurrentSessionDownloadsNothingAndSaysSo)
{
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(186);
    memory.StartSession();
    Load(memory);
    ASSERT_TRUE(Connect());
    TLogDownload download(link);
    EXPECT_EQ(download.FirstRunLabel(), "Session -1");
    EXPECT_EQ(download.SessionEstimate(), " 0 sec. of run time,  0 sec. download time");
    sim.ClearCommands();
    try {
        download.Download(false, [](const TDownloadProgress&) { return true; });
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The current session holds no data");
    }
    EXPECT_TRUE(sim.CommandsOf(cmdReadLog).empty());
    EXPECT_EQ(download.Store(), nullptr);
    // All logged data is still there to take.
    download.Download(true, [](const TDownloadProgress&) { return true; });
    EXPECT_TRUE(SameSamples(download.Store()->Samples, memory.Held()));
}

TEST_P(LogDownloadTest, StopAfterTheFirstPageKeepsTheNewestAndErasesNothing)
{
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(600);
    Load(memory);
    ASSERT_TRUE(Connect());
    TLogDownload download(link);
    TProgressLog progress;
    download.Download(true, progress.Callback(1));  // the start, then one page
    download.Finish();
    EXPECT_TRUE(download.Stopped());
    const std::vector<TLogSample> held = memory.Held();
    const std::vector<TLogSample> newest(held.begin() + 3 * 186, held.end());  // the 42 records of page 3
    EXPECT_TRUE(SameSamples(download.Store()->Samples, newest));
    const std::string file = dir.File("part.ZKTog");
    download.Save(file, true);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(sim.Erasures(), 0);
}

TEST_P(LogDownloadTest, TimeOutMidDownloadLeavesAccessAndResumesPolling)
{
    Load(TSimLogMemory::OneRun(800));
    ASSERT_TRUE(Connect());
    {
        TLogDownload download(link);
        sim.ClearCommands();
        int pages = 0;
        try {
            download.Download(true, [&](const TDownloadProgress&) {
                if (++pages == 2)
                    sim.SetFaults({.WithholdReply = {cmdReadLog}});
                return true;
            });
            FAIL();
        } catch (const ETimeOutError& e) {
            EXPECT_EQ(e.what(), served->TimeoutText());
        }
        EXPECT_EQ(download.Store(), nullptr);
        sim.SetFaults({});
        if (Usb()) {
            // Back to normal transfer: the mode command, then the restore report.
            const std::vector<TSimCommand> modes = sim.CommandsOf(cmdTransferMode);
            ASSERT_EQ(modes.size(), 2u);
            EXPECT_EQ(modes[1].Params, std::string("\0\0", 2));
            EXPECT_EQ(sim.RawReports().back(), "\x5A\x03");
        }
    }  // the session ends with its window
    EXPECT_EQ(sim.CommandsOf(cmdEndLogAccess).size(), 1u);
    ExpectPollingResumed();
}

// A time-out during a download with the link gone both ways: the end of log access is lost as
// well. When the logger answers again, log access is ended before anything else.
TEST_P(LogDownloadTest, LogAccessLostWithTheLinkIsEndedFirstWhenItComesBack)
{
    Load(TSimLogMemory::OneRun(800));
    ASSERT_TRUE(Connect());
    {
        TLogDownload download(link);
        int pages = 0;
        EXPECT_THROW(download.Download(true,
                                       [&](const TDownloadProgress&) {
                                           if (++pages == 2)
                                               sim.SetFaults({.Silent = true, .Deaf = true});
                                           return true;
                                       }),
                     ETimeOutError);
        EXPECT_THROW(download.Finish(), ETimeOutError);
    }
    EXPECT_TRUE(sim.InLogAccess());
    ASSERT_TRUE(PumpUntil([&] { return !controller.Connected; }));
    PumpFor(300ms);
    sim.ClearCommands();
    sim.SetFaults({});
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected && !sim.CommandsOf(cmdReadLiveBlock).empty(); }));
    EXPECT_FALSE(sim.InLogAccess());
    const std::string trace = CommandTrace(sim);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[0], static_cast<char>(cmdEndLogAccess)) << testing::PrintToString(trace.substr(0, 4));
    // Once, not before every poll.
    ASSERT_TRUE(PollsGoOn(5));
    EXPECT_EQ(EndsTaken(), 1u);
}

// The logger takes the begin of log access but its echo comes too late: the session cannot tell
// and ends log access all the same. When that end is lost too, polling ends log access once the
// logger answers again, and once only: not before every poll.
TEST_P(LogDownloadTest, BeginOfLogAccessWithALateEchoIsEndedOnce)
{
    struct Case {
        const char* name;
        bool endLost;
    };
    // The end's echo queues behind the begin's late one. Half a time-out either way keeps a loaded
    // machine from seeing the begin's echo in time or the end's too late.
    channel->SetReadTimeout(2000);
    ASSERT_TRUE(Connect());
    for (const Case& c : {Case{"the end taken", false}, Case{"the end lost", true}}) {
        SCOPED_TRACE(c.name);
        const size_t ends = EndsTaken();
        TSimFaults faults{.EchoDelayMs = {{cmdBeginLogAccess, 3000}}};
        if (c.endLost)
            faults.DropEcho = {cmdEndLogAccess};
        sim.SetFaults(faults);
        EXPECT_THROW(TLogDownload download(link), ETimeOutError);
        EXPECT_EQ(sim.InLogAccess(), c.endLost);
        EXPECT_EQ(link.LogAccessOpen, c.endLost);
        sim.SetFaults({});
        ASSERT_TRUE(PollsGoOn(5));
        EXPECT_FALSE(sim.InLogAccess());
        EXPECT_FALSE(link.LogAccessOpen);
        EXPECT_EQ(EndsTaken(), ends + 1);
    }
}

// The logger echoes an erase only once its memory is blank, which takes far longer than the read
// time-out; an erase that never comes back says that the file is saved.
TEST_P(LogDownloadTest, EraseIsAwaitedLongerThanTheReadTimeOut)
{
    Load(TSimLogMemory::OneRun(300));
    ASSERT_TRUE(Connect());
    TLogDownload download(link);
    download.Download(true, [](const TDownloadProgress&) { return true; });
    download.Finish();

    sim.SetFaults({.EchoDelayMs = {{cmdEraseLog, 1500}}});
    download.Save(dir.File("erased.ZKTog"), true);
    EXPECT_EQ(sim.Erasures(), 1);
    EXPECT_EQ(channel->GetReadTimeout(), 500);

    sim.SetFaults({.DropEcho = {cmdEraseLog}});
    download.EraseTimeout = 1000;  // not the minute a real logger is given
    const std::string file = dir.File("kept.ZKTog");
    try {
        download.Save(file, true);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.what(), "The log file is saved, but erasing the logged data failed: " + served->TimeoutText());
    }
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(dir.File("erased.ZKTog")));
    EXPECT_EQ(channel->GetReadTimeout(), 500);
    sim.SetFaults({});
    ExpectPollingResumed();
}

// The end of log access is lost, but the logger answers again while the user chooses the file:
// polling ends log access, so the erase chosen goes ahead.
TEST_P(LogDownloadTest, AnEndOfLogAccessTakenByPollingBeforeTheSaveLetsTheEraseGoAhead)
{
    Load(TSimLogMemory::OneRun(200));
    ASSERT_TRUE(Connect());
    TLogDownload download(link);
    download.Download(true, [](const TDownloadProgress&) { return true; });
    sim.SetFaults({.DropEcho = {cmdEndLogAccess}});
    EXPECT_THROW(download.Finish(), ETimeOutError);
    EXPECT_TRUE(link.LogAccessOpen);
    sim.SetFaults({});
    ASSERT_TRUE(PumpUntil([&] { return !link.LogAccessOpen; }));
    EXPECT_FALSE(sim.InLogAccess());

    const std::string file = dir.File("erased.ZKTog");
    EXPECT_NO_THROW(download.Save(file, true));
    EXPECT_EQ(sim.Erasures(), 1);
    EXPECT_TRUE(std::filesystem::exists(file));
    ExpectPollingResumed();
}

// The older-data scan reads the first tick of each page after the write page until one is
// unwritten or later than the device tick, both compared as signed numbers: it reads exactly
// those ticks and no more.
TEST_P(LogDownloadTest, OlderDataScanReadsExactlyTheTicksItNeeds)
{
    struct Case {
        const char* name;
        uint32_t deviceTick;
        std::vector<uint32_t> firstTicks;  // of pages 1, 2, ...; the rest are unwritten
        int tickReads;
        bool older;
    };
    const Case cases[] = {
        {"no device tick: the next page decides", 0xFFFFFFFF, {100, 200, 300}, 1, true},
        {"a device tick above 2^31 is negative", 0x80000010, {100, 200, 300}, 1, true},
        {"ticks above 2^31 are not later", 5000, {0x90000000, 0x90000100}, 3, false},
        {"passed over until a later one", 5000, {1000, 2000, 6000, 7000}, 3, true},
        {"passed over to an unwritten page", 5000, {1000, 2000}, 3, false},
        {"passed over to the end of the memory", 5000, std::vector<uint32_t>(511, 1000), 511, true},
    };
    ASSERT_TRUE(Connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten records in page 0, and the current session empty, so that only the scan reads ticks.
        std::string bytes(512 * 4096, '\xFF');
        const auto putTick = [&](size_t at, uint32_t tick) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<char>(tick >> (8 * i));
        };
        for (size_t r = 0; r < 10; ++r)
            putTick(r * 22, static_cast<uint32_t>(10 + r));
        for (size_t page = 1; page <= c.firstTicks.size(); ++page)
            putTick(page * 4096, c.firstTicks[page - 1]);
        sim.SetLogMemory(bytes);
        sim.SetLogStatus({.WriteAddress = 220, .SessionStart = 220, .DeviceTick = c.deviceTick});
        sim.ClearCommands();
        TLogDownload download(link);
        size_t tickReads = 0;
        for (const TSimCommand& command : sim.CommandsOf(cmdReadLog))
            tickReads += command.Params.substr(4) == std::string("\x04\x00", 2) ? 1 : 0;
        EXPECT_EQ(tickReads, static_cast<size_t>(c.tickReads));
        EXPECT_EQ(download.LoggedBytes, c.older ? 512u * 4096 : 220u);
    }
}

TEST_P(LogDownloadTest, RefusedFastTransferSwitchesBackAndLeavesTheSessionUsable)
{
    if (!Usb()) {
        // The serial line knows no speed control: the same fault changes nothing there.
        sim.SetFaults({.RefuseFastTransfer = true});
    }
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(200);
    Load(memory);
    ASSERT_TRUE(Connect());
    sim.SetFaults({.RefuseFastTransfer = true});
    TLogDownload download(link);
    if (Usb()) {
        EXPECT_THROW(
            try { download.Download(true, [](const TDownloadProgress&) { return true; }); } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Problem setting transfer speed");
                throw;
            },
            Exception);
        const std::vector<TSimCommand> modes = sim.CommandsOf(cmdTransferMode);
        ASSERT_EQ(modes.size(), 2u);
        EXPECT_EQ(modes[0].Params, std::string("\x04\x00", 2));
        EXPECT_EQ(modes[1].Params, std::string("\0\0", 2));
        EXPECT_EQ(sim.RawReports(), (std::vector<std::string>{"\x5A\x01", std::string("\x5A\x02\x04", 3), "\x5A\x03"}));
        sim.SetFaults({});
    }
    download.Download(true, [](const TDownloadProgress&) { return true; });
    EXPECT_TRUE(SameSamples(download.Store()->Samples, memory.Held()));
}

TEST_P(LogDownloadTest, UsbLoggerWithoutFastModeGetsTheQueryOnly)
{
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(10);
    Load(memory);
    ASSERT_TRUE(Connect());
    sim.SetFaults({.NoFastTransfer = true});
    TLogDownload download(link);
    EXPECT_FALSE(download.FastTransfer());
    download.Download(true, [](const TDownloadProgress&) { return true; });
    EXPECT_EQ(ReadSizes(), std::set<int>{4092});
    EXPECT_EQ(sim.RawReports(), Usb() ? std::vector<std::string>{"\x5A\x01"} : std::vector<std::string>{});
    EXPECT_EQ(download.SessionEstimate().substr(download.SessionEstimate().find(", ")), ",  0 sec. download time");
}

TEST_P(LogDownloadTest, EmptyLogAndIncompatibleStatusEndTheSessionCleanly)
{
    ASSERT_TRUE(Connect());
    {
        TLogDownload download(link);
        EXPECT_TRUE(download.IsEmpty());
    }
    struct Case {
        uint8_t tickPeriod;
        uint8_t memoryCode;
        bool accepted;
    };
    for (const Case& c :
         {Case{100, 4, true}, Case{101, 1, false}, Case{0, 1, false}, Case{10, 5, false}, Case{10, 0, false}}) {
        SCOPED_TRACE(testing::Message() << +c.tickPeriod << "/" << +c.memoryCode);
        TSimLogStatus status;
        status.TickPeriodMs = c.tickPeriod;
        status.MemoryCode = c.memoryCode;
        sim.SetLogStatus(status);
        sim.ClearCommands();
        if (c.accepted) {
            TLogDownload download(link);
            EXPECT_EQ(download.LogPageCount, 8192);
        } else {
            try {
                TLogDownload download(link);
                ADD_FAILURE();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Incompatible log capability");
            }
        }
        EXPECT_EQ(sim.CommandsOf(cmdEndLogAccess).size(), 1u);
        EXPECT_FALSE(link.CommThread->IsPaused());
    }
    ExpectPollingResumed();
}

TEST_P(LogDownloadTest, FirmwareOneHundredSendsNoDeviceTick)
{
    sim.SetIdentity("ZKT R1.00");
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(30);
    Load(memory);
    TSimLogStatus status = memory.Status();
    status.WithDeviceTick = false;
    sim.SetLogStatus(status);
    ASSERT_TRUE(Connect());
    ASSERT_EQ(controller.FirmwareVersion, 100);
    TLogDownload download(link);
    EXPECT_EQ(download.DeviceTick, 0xFFFFFFFFu);
    download.Download(true, [](const TDownloadProgress&) { return true; });
    EXPECT_EQ(download.Store()->SyncTick, TDataLogStore::kNoSyncTick);
    EXPECT_TRUE(SameSamples(download.Store()->Samples, memory.Held()));
}

// The file is built whole before anything is written: a failure leaves the earlier file as it was.
TEST(LogFile, FailedWriteLeavesTheEarlierFile)
{
    TempDir dir;
    const std::string file = dir.File("log.ZKTog");
    WriteFileBytes(file, "earlier");
    TController controller;
    TDataLogStore store;
    TLogArray samples(200);
    for (uint32_t i = 0; i < samples.size(); ++i)
        samples[i].Tick = 10 * i + 1;
    store.SamplePeriod = 10;
    store.SetSamples(samples);
    ASSERT_EQ(store.RunCount(), 1);
    store.SetRunNote(0, std::string(70000, 'n'));
    EXPECT_THROW(WriteLogFile(file, store, controller), Exception);
    EXPECT_EQ(ReadFileBytes(file), "earlier");
    EXPECT_THROW(WriteLogFile(dir.File("no such folder/log.ZKTog"), store, controller), Exception);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace zkt::test
