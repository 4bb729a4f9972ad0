#include "DataLogClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <tuple>

namespace zkt {
namespace {

// A stretch of ticks: Count samples from First, rising by Step (Step 0 repeats First).
struct TTickRun {
    uint32_t First;
    uint32_t Count;
    uint32_t Step = 1;
};

// Samples with the given ticks; each carries its index in Analog[0], so replacements show.
TLogArray MakeSamples(const std::vector<TTickRun>& runs)
{
    TLogArray samples;
    for (const TTickRun& run : runs) {
        for (uint32_t k = 0; k < run.Count; ++k) {
            TLogSample s{};
            s.Tick = run.First + k * run.Step;
            s.Analog[0] = static_cast<uint16_t>(samples.size());
            samples.push_back(s);
        }
    }
    return samples;
}

TDataLogStore MakeStore(uint32_t period, const std::vector<TTickRun>& ticks)
{
    TDataLogStore store;
    store.SamplePeriod = period;
    store.SetSamples(MakeSamples(ticks));
    return store;
}

// Ticks 0..999 and 1060..1999 at 20 ms: two runs (samples 0..999 and 1000..1939), one session.
TDataLogStore TwoRuns() { return MakeStore(20, {{0, 1000}, {1060, 940}}); }

using TRunTriple = std::tuple<int32_t, int32_t, int32_t>;  // session, first sample, last sample
using TSessionPair = std::pair<int32_t, int32_t>;          // first run, run count
using TIndexSpan = std::pair<int32_t, int32_t>;            // run index, number of samples

struct TSplitCase {
    const char* Name;
    uint32_t Period;
    std::vector<TTickRun> Ticks;
    std::vector<TRunTriple> Runs;
    std::vector<TSessionPair> Sessions;
    std::vector<TIndexSpan> RunIndex;
    int32_t Discarded;
};

TEST(DataLogStore, SplitsSamplesIntoRunsAndSessions)
{
    // Period 20 ms: a pause is more than 50 ticks, a run lasts more than 500 ticks.
    const uint32_t kPause = 0x100001;  // one tick more than closes a session
    // clang-format off
    const TSplitCase cases[] = {
        {"pause of 61 ticks splits two runs, the last one counted in the session", 20,
         {{0, 1000}, {1060, 940}}, {{0, 0, 999}, {0, 1000, 1939}}, {{0, 2}}, {{0, 1000}, {1, 940}}, 0},
        {"first stretch of 400 ticks is dropped", 20, {{0, 401}, {500, 1001}}, {{0, 401, 1401}}, {{0, 1}},
         {{0, 1402}}, 0},
        {"long pause after a kept run closes the session", 20, {{0, 601}, {600 + kPause, 601}},
         {{0, 0, 600}, {1, 601, 1201}}, {{0, 1}, {1, 1}}, {{0, 601}, {1, 601}}, 0},
        {"a pause of exactly 0x100000 ticks keeps the session", 20, {{0, 601}, {600 + kPause - 1, 601}},
         {{0, 0, 600}, {0, 601, 1201}}, {{0, 2}}, {{0, 601}, {1, 601}}, 0},
        {"long pause after a dropped stretch does not", 20, {{0, 601}, {700, 201}, {900 + kPause, 601}},
         {{0, 0, 600}, {0, 802, 1402}}, {{0, 2}}, {{0, 601}, {1, 802}}, 0},
        {"a tick going back is replaced and the next one rises from it", 20, {{0, 302}, {120, 781}},
         {{0, 0, 1082}}, {{0, 1}}, {{0, 1083}}, 1},
        {"erased records; the next tick t is a pause of t + 1", 20, {{0, 600}, {0xFFFFFFFF, 3, 0}, {49, 652}},
         {{0, 0, 1254}}, {{0, 1}}, {{0, 1255}}, 3},
        // Period 6 ms: a pause is more than 167 ticks, a run lasts more than 1667 ticks; the first
        // step counts from one tick before the first sample.
        {"a final stretch of 1669 ticks with only ten samples after its first is no run", 6,
         {{0, 1}, {166, 10, 167}}, {}, {{0, 0}}, {{0, 11}}, 0},
        {"one sample more makes it a run", 6, {{0, 1}, {166, 11, 167}}, {{0, 0, 11}}, {{0, 1}}, {{0, 12}}, 0},
        {"no samples", 20, {}, {}, {{0, 0}}, {}, 0},
        {"ticks rising past 0x7FFFFFFF: the first negative one is replaced", 20, {{0x7FFFFE00, 1025}},
         {{0, 0, 1024}}, {{0, 1}}, {{0, 1025}}, 1},
        {"period 0: no runs, one empty session", 0, {{0, 1000}, {5000, 1000}, {10, 2, 0}}, {}, {{0, 0}},
         {{0, 2002}}, 2},
    };
    // clang-format on
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDataLogStore store = MakeStore(c.Period, c.Ticks);
        std::vector<TRunTriple> runs;
        for (const TRunRecord& r : store.Runs()) {
            runs.emplace_back(r.Session, r.FirstSample, r.LastSample);
            EXPECT_EQ(r.StartTime, 0.0);
        }
        EXPECT_EQ(runs, c.Runs);
        std::vector<TSessionPair> sessions;
        for (const TSessionRecord& s : store.Sessions())
            sessions.emplace_back(s.FirstRun, s.RunCount);
        EXPECT_EQ(sessions, c.Sessions);
        std::vector<TIndexSpan> spans;
        for (int32_t i = 0; i < store.SampleCount(); ++i) {
            if (spans.empty() || spans.back().first != store.RunOfSample(i))
                spans.emplace_back(store.RunOfSample(i), 0);
            ++spans.back().second;
        }
        EXPECT_EQ(spans, c.RunIndex);
        EXPECT_EQ(store.DiscardedSamples, c.Discarded);
    }
}

TEST(DataLogStore, ReplacedSamplesCopyTheirPredecessorWhole)
{
    const TDataLogStore store = MakeStore(20, {{0, 302}, {120, 10}, {0xFFFFFFFF, 2, 0}});
    TLogSample s;
    store.GetSample(302, s);  // tick 120 after 301
    EXPECT_EQ(s.Tick, 301u);
    EXPECT_EQ(s.Analog[0], 301);
    store.GetSample(313, s);  // the second erased record, after the first was replaced
    EXPECT_EQ(s.Tick, 129u);
    EXPECT_EQ(s.Analog[0], 311);
    EXPECT_EQ(store.DiscardedSamples, 3);
}

// With run numbers kept in one byte, notes and times of run 256 on went to run 0 and up.
TEST(DataLogStore, ManyRunsKeepTheirNumbers)
{
    // Period 500 ms: a pause is more than 2 ticks, a run lasts more than 20 ticks.
    std::vector<TTickRun> ticks;
    for (uint32_t r = 0; r < 300; ++r)
        ticks.push_back({r * 30, 22});
    TDataLogStore store = MakeStore(500, ticks);
    ASSERT_EQ(store.RunCount(), 300);
    const int32_t sample = 299 * 22 + 5;
    EXPECT_EQ(store.RunOfSample(sample), 299);
    EXPECT_EQ(store.RunStartMs(299), 299 * 30 * 500);
    EXPECT_EQ(store.SampleMsInRun(sample), 5 * 500);
    EXPECT_EQ(store.SampleMsInSession(sample), (299 * 30 + 5) * 500);
    store.SetRunNote(0, "first");
    store.SetRunNote(256, "x");
    store.SetRunNote(299, "last");

    TMemoryStream stream;
    store.SaveNotes(stream);
    stream.SetPosition(0);
    TDataLogStore reread = MakeStore(500, ticks);
    reread.LoadNotes(stream);
    std::string note;
    for (const auto& [run, text] : {std::pair{0, "first"}, {1, ""}, {256, "x"}, {299, "last"}}) {
        reread.GetRunNote(run, note);
        EXPECT_EQ(note, text) << "run " << run;
    }
}

TEST(DataLogStore, TimesAreWrappingProductsOfTheTickPeriod)
{
    TDataLogStore store = TwoRuns();
    EXPECT_EQ(store.RunStartMs(1), 1060 * 20);
    EXPECT_EQ(store.RunDurationMs(0), 999 * 20);
    EXPECT_EQ(store.RunDurationMs(1), (1999 - 1060) * 20);
    EXPECT_EQ(store.SampleMs(1939), 1999 * 20);
    EXPECT_EQ(store.SampleMsInRun(1001), 20);
    EXPECT_EQ(store.SampleMsInSession(1001), 1061 * 20);

    store = MakeStore(20, {{200000000, 13, 45}});  // 4,000,000,000 ms wraps
    EXPECT_EQ(store.RunStartMs(0), -294967296);
    EXPECT_EQ(store.RunStartTime(5), 0.0);
    EXPECT_THROW(store.RunStartMs(1), ERangeError);
    EXPECT_THROW(store.RunOfSample(13), ERangeError);
}

TEST(DataLogStore, SyncTimeDatesTheRunsBackFromItsTick)
{
    const TDateTime time = 45000.5;
    TDataLogStore store = TwoRuns();
    store.SetSyncTime(1999 + 5000, time);
    EXPECT_EQ(store.SyncTick, 6999u);
    EXPECT_EQ(store.SyncTime, time);
    EXPECT_DOUBLE_EQ(store.RunStartTime(1), time - (6999 - 1060) * 20 / 86400000.0);
    EXPECT_DOUBLE_EQ(store.RunStartTime(0), time - 6999 * 20 / 86400000.0);
    EXPECT_DOUBLE_EQ(store.SessionStartTime(0), store.RunStartTime(0));

    // A pause of 0x1000000 ticks before a run: the runs before it keep their time.
    store = MakeStore(20, {{0, 600}, {0x1000000 + 599, 600}});
    store.SetSyncTime(0x1000000 + 2000, time);
    EXPECT_DOUBLE_EQ(store.RunStartTime(1), time - 1401 * 20 / 86400000.0);
    EXPECT_EQ(store.RunStartTime(0), 0.0);

    // The run's distance from the sync point is the wrapping signed 32-bit product of tick
    // difference and period.
    struct TWrapCase {
        const char* Name;
        uint32_t Period;
        TTickRun Ticks;
        uint32_t SyncTick;
        int32_t Ms;  // sync time minus the run's start time
    };
    const TWrapCase wrapCases[] = {
        {"sync tick 560 ticks before the run's first sample", 20, {1000, 1000}, 440, -560 * 20},
        {"a product of exactly 2^31 ms wraps to -2^31", 128, {0, 101}, 0x1000000, INT32_MIN},
        {"4,295,000,000 ms wraps past 2^32", 500, {0, 41}, 8590000, 32704},
    };
    for (const TWrapCase& c : wrapCases) {
        SCOPED_TRACE(c.Name);
        store = MakeStore(c.Period, {c.Ticks});
        ASSERT_EQ(store.RunCount(), 1);
        store.SetSyncTime(c.SyncTick, time);
        EXPECT_DOUBLE_EQ(store.RunStartTime(0), time - c.Ms / 86400000.0);
    }

    for (uint32_t tick : {0xFFFFFFFFu, 1999u + 0x1000000}) {  // none, and too far after the log
        store = TwoRuns();
        store.SetSyncTime(tick, time);
        EXPECT_EQ(store.SyncTick, tick);
        EXPECT_EQ(store.RunStartTime(0), 0.0);
        EXPECT_EQ(store.RunStartTime(1), 0.0);
    }
}

// Golden bytes written out by hand from the block layout; 45000.25 as an IEEE double is
// 0x40E5F90800000000, 2.0 is 0x4000000000000000.
const std::vector<uint8_t> kEmptyDataBlock = {
    0x00, 0x00, 0x00, 0x00, 0x08, 0xF9, 0xE5, 0x40,  // download time 45000.25
    0x73, 0x9A, 0x00, 0x00,                          // magic
    0x14, 0x00, 0x00, 0x00,                          // 20 ms per tick
    0x00, 0x00, 0x00, 0x00,                          // no sample bytes
};

const std::vector<uint8_t> kNotesBlock = {
    0x19, 0xF2, 0x50, 0x3A,                               // magic
    0x1D, 0x00,                                           // 29 bytes follow
    0x57, 0x1B, 0x00, 0x00,                               // sync tick 6999
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,       // sync time 2.0
    0x02, 0x00,                                           // two runs
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                   // run from sample 0, no note
    0xE8, 0x03, 0x00, 0x00, 0x03, 0x00, 'a',  'b',  'c',  // run from sample 1000, "abc"
};

TEST(DataLogStore, WritesBothBlocksByteForByte)
{
    TDataLogStore empty;
    empty.DownloadTime = 45000.25;
    empty.SamplePeriod = 20;
    TMemoryStream data;
    empty.SaveToStream(data);
    EXPECT_EQ(data.Bytes(), kEmptyDataBlock);

    TDataLogStore store = TwoRuns();
    store.SetSyncTime(6999, 2.0);
    store.SetRunNote(1, "abc");
    TMemoryStream notes;
    store.SaveNotes(notes);
    EXPECT_EQ(notes.Bytes(), kNotesBlock);
}

TEST(DataLogStore, ReadsAnEmptyBlockAsNoRunsAndOneEmptySession)
{
    TDataLogStore store = TwoRuns();
    store.SetSyncTime(6999, 2.0);
    TMemoryStream stream(kEmptyDataBlock);
    store.LoadFromStream(stream);
    EXPECT_EQ(store.DownloadTime, 45000.25);
    EXPECT_EQ(store.SamplePeriod, 20u);
    EXPECT_EQ(store.SampleCount(), 0);
    EXPECT_EQ(store.RunCount(), 0);
    ASSERT_EQ(store.SessionCount(), 1);
    EXPECT_EQ(store.Sessions()[0].RunCount, 0);
    EXPECT_EQ(store.SyncTick, 6999u);  // left for the run notes block
    EXPECT_EQ(store.SyncTime, 0.0);
    EXPECT_EQ(stream.Position(), 20);
}

TEST(DataLogStore, ReadsOnlyWholeSamplesAndSkipsTheRestOfTheCount)
{
    // clang-format off
    std::vector<uint8_t> block = {
        0, 0, 0, 0, 0, 0, 0, 0x40,  // download time 2.0
        0x73, 0x9A, 0, 0,           // magic
        0x14, 0, 1, 0,              // 0x00010014: the high half is not part of the period
        45, 0, 0, 0,                // two samples and one byte more
        5, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0,
        6, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 7, 0,
        0xEE,                       // the 45th byte
        0x5A,                       // what follows the block
    };
    // clang-format on
    TMemoryStream stream(block);
    TDataLogStore store;
    store.LoadFromStream(stream);
    EXPECT_EQ(store.SamplePeriod, 20u);
    ASSERT_EQ(store.SampleCount(), 2);
    TLogSample s;
    store.GetSample(1, s);
    EXPECT_EQ(s.Tick, 6u);
    EXPECT_EQ(s.FrontPulses, 0x11);
    EXPECT_EQ(s.RearPulses, 0x22);
    EXPECT_EQ(s.FrontPulseTime, 0x4433);
    EXPECT_EQ(s.RearPulseTime, 0x6655);
    EXPECT_EQ(s.Analog[5], 7);
    EXPECT_EQ(stream.Position(), 65);
}

TEST(DataLogStore, RoundTripRestoresSamplesRunsNotesAndStopsAfterTheBlocks)
{
    TDataLogStore store = TwoRuns();
    store.DownloadTime = 45000.25;
    store.SetSyncTime(6999, 2.0);
    store.SetRunNote(1, "abc");
    TMemoryStream stream;
    store.SaveToStream(stream);
    store.SaveNotes(stream);
    stream.WriteLE<uint8_t>(0x5A);

    stream.SetPosition(0);
    TDataLogStore reread;
    reread.LoadFromStream(stream);
    reread.LoadNotes(stream);
    EXPECT_EQ(stream.Position(), stream.Size() - 1);
    EXPECT_EQ(reread.DownloadTime, 45000.25);
    ASSERT_EQ(reread.SampleCount(), store.SampleCount());
    EXPECT_EQ(std::memcmp(reread.Samples.data(), store.Samples.data(), store.Samples.size() * sizeof(TLogSample)), 0);
    ASSERT_EQ(reread.RunCount(), 2);
    std::string note;
    reread.GetRunNote(1, note);
    EXPECT_EQ(note, "abc");
    EXPECT_EQ(reread.SyncTick, 6999u);
    EXPECT_EQ(reread.SyncTime, 2.0);
    EXPECT_DOUBLE_EQ(reread.RunStartTime(1), store.RunStartTime(1));
}

// A log data block at 30 ms per tick whose count says `count` and that holds `held` sample bytes.
std::vector<uint8_t> DataBlock(uint32_t magic, int32_t count, size_t held)
{
    TMemoryStream s;
    s.WriteLE<double>(1.0);
    s.WriteLE<uint32_t>(magic);
    s.WriteLE<uint32_t>(30);
    s.WriteLE<int32_t>(count);
    s.SetSize(s.Bytes().size() + held);
    return s.Bytes();
}

TEST(DataLogStore, DamagedDataBlockFailsAndLeavesTheStoreAlone)
{
    const std::vector<uint8_t> valid = DataBlock(0x9A73, 44, 44);
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    std::vector<TCase> cases = {
        {"wrong magic", DataBlock(0x9A74, 0, 0), "Invalid data"},
        {"count larger than the data", DataBlock(0x9A73, 0x7FFFFFFF, 44), "Invalid data"},
        {"count one sample past the data", DataBlock(0x9A73, 66, 44), "Invalid data"},
        {"negative count", DataBlock(0x9A73, -22, 44), "Range check error"},
    };
    for (size_t length = 0; length < valid.size(); ++length)
        cases.push_back({"truncated", {valid.begin(), valid.begin() + static_cast<long>(length)}, nullptr});

    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Name << ", " << c.Bytes.size() << " bytes");
        TDataLogStore store = TwoRuns();
        store.DownloadTime = 3.0;
        TMemoryStream stream(c.Bytes);
        try {
            store.LoadFromStream(stream);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            if (c.Message) {
                EXPECT_STREQ(e.what(), c.Message);
            }
        }
        EXPECT_EQ(store.DownloadTime, 3.0);
        EXPECT_EQ(store.SamplePeriod, 20u);
        EXPECT_EQ(store.SampleCount(), 1940);
        EXPECT_EQ(store.RunCount(), 2);
    }
}

TEST(DataLogStore, TooManyNotesFailBeforeAnythingIsWritten)
{
    TDataLogStore store = TwoRuns();
    store.SetRunNote(0, std::string(32754, 'n'));
    store.SetRunNote(1, std::string(32755, 'n'));  // 14 + 2 x 6 + 65509 = 65535 bytes
    TMemoryStream stream;
    store.SaveNotes(stream);
    EXPECT_EQ(stream.Size(), 4 + 2 + 65535);

    store.SetRunNote(1, std::string(32756, 'n'));
    TMemoryStream full;
    try {
        store.SaveNotes(full);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Too many notes");
    }
    EXPECT_EQ(full.Size(), 0);
}

// The notes block with its size and entries changed; what follows it is one byte 0x5A.
std::vector<uint8_t> NotesBlock(uint16_t size, const std::vector<uint8_t>& body)
{
    TMemoryStream s;
    s.WriteLE<uint32_t>(0x3A50F219);
    s.WriteLE<uint16_t>(size);
    s.WriteBuffer(body.data(), body.size());
    s.WriteLE<uint8_t>(0x5A);
    return s.Bytes();
}

TEST(DataLogStore, ReadsNotesOnlyInsideTheirBlock)
{
    const std::vector<uint8_t> sync = {0x57, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40};  // tick 6999, time 2.0
    std::vector<uint8_t> longNote = sync;
    // Two entries; the first says ten bytes of text where the block holds two, the second lies
    // outside the block.
    longNote.insert(longNote.end(), {2, 0, 0xE8, 3, 0, 0, 10, 0, 'a', 'b', 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> syncOnly = sync;
    syncOnly.push_back(0xAA);
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::string Note1;
        bool Dated;
        int64_t End;  // where the stream stands afterwards
    };
    const TCase cases[] = {
        {"a note longer than the block is cut and later entries skipped", NotesBlock(22, longNote), "ab", true, 28},
        {"size 13: sync point only", NotesBlock(13, syncOnly), "", true, 19},
        {"size 5: nothing read outside the block", NotesBlock(5, {1, 0, 0xE8, 3, 0}), "", false, 11},
        {"size 0", NotesBlock(0, {}), "", false, 6},
        {"no block: the stream stays", {0x19, 0xF2, 0x50, 0x3B, 0x5A}, "", false, 0},
        {"fewer bytes than a magic", {0x19, 0xF2, 0x50}, "", false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDataLogStore store = TwoRuns();
        store.SyncTick = 17;
        TMemoryStream stream(c.Bytes);
        store.LoadNotes(stream);
        std::string note;
        store.GetRunNote(1, note);
        EXPECT_EQ(note, c.Note1);
        EXPECT_EQ(store.SyncTick, c.Dated ? 6999u : 17u);
        EXPECT_EQ(store.RunStartTime(1) != 0.0, c.Dated);
        EXPECT_EQ(stream.Position(), c.End);
    }
}

TEST(DataLogStore, TruncatedNotesBlockFailsAndLeavesTheStoreAlone)
{
    for (size_t length = 4; length < kNotesBlock.size(); ++length) {
        SCOPED_TRACE(length);
        TDataLogStore store = TwoRuns();
        TBytesView stream(std::span<const uint8_t>(kNotesBlock).first(length));
        EXPECT_THROW(store.LoadNotes(stream), EReadError);
        std::string note;
        store.GetRunNote(1, note);
        EXPECT_EQ(note, "");
        EXPECT_EQ(store.SyncTick, 0u);
        EXPECT_EQ(store.RunStartTime(1), 0.0);
    }
}

}  // namespace
}  // namespace zkt
