#include "DataLogClasses.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <utility>

#include "BulkMemory.h"

namespace zkt {

namespace {

constexpr uint32_t kLogDataMagic = 0x9A73;
constexpr uint32_t kRunNotesMagic = 0x3A50F219;
constexpr uint32_t kErasedTick = 0xFFFFFFFF;  // unwritten log memory
constexpr int32_t kSessionPause = 0x100000;   // ticks of pause that close a session
constexpr int32_t kSyncReach = 0x1000000;     // ticks beyond which the sync point dates nothing
constexpr double kMsPerDay = 86400000.0;
constexpr int64_t kNotesHeaderSize = 14;     // sync tick, sync time and entry count
constexpr int64_t kNoteEntryHeaderSize = 6;  // first sample and text length
constexpr int64_t kMaxNotesSize = 0xFFFF;
constexpr size_t kReadChunk = 4096;  // samples read at a time: 88 KiB, held in the cache

// Ticks are compared as signed 32-bit numbers; differences wrap.
int32_t Signed(uint32_t tick) { return static_cast<int32_t>(tick); }
int32_t TickDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

template <typename Vector>
auto& Checked(Vector& items, int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(items.size()))
        throw ERangeError("Range check error");
    return items[static_cast<size_t>(index)];
}

// The run thresholds in ticks: a pause longer than Gap (one second) ends a stretch, and a
// stretch counts as a run when it lasts longer than Minimum (ten seconds).
struct TRunThresholds {
    int32_t Gap = INT_MAX;
    int32_t Minimum = INT_MAX;

    explicit TRunThresholds(uint32_t samplePeriod)
    {
        // Without a positive period there is no time scale: no pause ends a stretch and no
        // stretch becomes a run.
        const int32_t period = static_cast<int32_t>(samplePeriod);
        if (period > 0) {
            Gap = static_cast<int32_t>(RoundHalfEven(1000.0 / period));
            Minimum = static_cast<int32_t>(RoundHalfEven(10000.0 / period));
        }
    }
};

struct TNoteEntry {
    uint32_t FirstSample;
    std::string Text;
};

// The contents of a run notes block, read whole before any of it is applied.
struct TNotesBlock {
    std::optional<std::pair<uint32_t, TDateTime>> Sync;
    std::vector<TNoteEntry> Entries;
};

// Reads the block after its magic; never reads outside the S bytes the block declares and
// leaves the stream right after them.
TNotesBlock ReadNotesBlock(TStream& stream)
{
    TNotesBlock block;
    int64_t left = stream.ReadLE<uint16_t>();
    if (left > stream.Remaining())
        throw EReadError();
    if (left >= 12) {
        const uint32_t tick = stream.ReadLE<uint32_t>();
        block.Sync.emplace(tick, stream.ReadLE<double>());
        left -= 12;
    }
    uint16_t count = 0;
    if (left >= 2) {
        count = stream.ReadLE<uint16_t>();
        left -= 2;
    }
    for (uint16_t k = 0; k < count && left >= kNoteEntryHeaderSize; ++k) {
        TNoteEntry& entry = block.Entries.emplace_back();
        entry.FirstSample = stream.ReadLE<uint32_t>();
        const int64_t length = std::min<int64_t>(stream.ReadLE<uint16_t>(), left - kNoteEntryHeaderSize);
        left -= kNoteEntryHeaderSize + length;
        entry.Text.resize(static_cast<size_t>(length));
        stream.ReadBuffer(entry.Text.data(), entry.Text.size());
    }
    stream.Seek(left, TSeekOrigin::Current);
    return block;
}

}  // namespace

void TDataLogStore::SetSamples(TLogArray samples)
{
    Samples = std::move(samples);
    FRuns.clear();
    FSessions.clear();
    DiscardedSamples = 0;

    const TRunThresholds limits(SamplePeriod);
    const int32_t last = SampleCount() - 1;
    uint32_t prev = Samples.empty() ? 0 : Samples[0].Tick - 1;
    int32_t runStart = 0;
    int32_t sessionStart = 0;
    // Every run appended belongs to the session that is open at that moment.
    const auto appendRun = [&](int32_t lastSample) { FRuns.push_back({SessionCount(), runStart, lastSample, 0, {}}); };

    for (int32_t i = 1; i <= last; ++i) {
        const uint32_t t = Samples[i].Tick;
        if (Signed(t) <= Signed(prev) || t == kErasedTick) {
            Samples[i] = Samples[i - 1];
            ++DiscardedSamples;
        } else if (TickDiff(t, prev) > limits.Gap) {
            if (TickDiff(prev, Samples[runStart].Tick) > limits.Minimum) {
                appendRun(i - 1);
                if (TickDiff(t, prev) > kSessionPause) {
                    FSessions.push_back({sessionStart, RunCount() - sessionStart});
                    sessionStart = RunCount();
                }
            }
            runStart = i;
        }
        prev = t;  // the sample's own tick, also when it was replaced
    }
    if (last - runStart > 10 && TickDiff(prev, Samples[runStart].Tick) > limits.Minimum)
        appendRun(last);
    FSessions.push_back({sessionStart, RunCount() - sessionStart});
}

const TLogSample& TDataLogStore::SampleAt(int32_t index) const { return Checked(Samples, index); }

const TRunRecord& TDataLogStore::RunAt(int32_t run) const { return Checked(FRuns, run); }

TRunRecord& TDataLogStore::RunAt(int32_t run) { return Checked(FRuns, run); }

void TDataLogStore::GetSession(int32_t index, TSessionRecord& session) const { session = Checked(FSessions, index); }

// Runs lie in sample order, so a sample's run (or the next one) is the number of runs that end
// before it: a search over the runs instead of an index entry per sample.
int32_t TDataLogStore::RunOfSample(int32_t index) const
{
    SampleAt(index);  // raises ERangeError outside the samples
    const auto next =
        std::partition_point(FRuns.begin(), FRuns.end(), [&](const TRunRecord& run) { return run.LastSample < index; });
    return static_cast<int32_t>(next - FRuns.begin());
}

TDateTime TDataLogStore::RunStartTime(int32_t run) const
{
    return run >= 0 && run < RunCount() ? FRuns[run].StartTime : 0;
}

TDateTime TDataLogStore::SessionStartTime(int32_t session) const
{
    return RunStartTime(Checked(FSessions, session).FirstRun);
}

int32_t TDataLogStore::RunStartMs(int32_t run) const { return TicksToMs(TickOf(RunFirstSample(run))); }

int32_t TDataLogStore::RunDurationMs(int32_t run) const
{
    return TicksToMs(TickOf(RunLastSample(run)) - TickOf(RunFirstSample(run)));
}

int32_t TDataLogStore::SampleMs(int32_t index) const { return TicksToMs(TickOf(index) - TickOf(0)); }

int32_t TDataLogStore::SampleMsInRun(int32_t index) const
{
    return TicksToMs(TickOf(index) - TickOf(RunFirstSample(RunOfSample(index))));
}

int32_t TDataLogStore::SampleMsInSession(int32_t index) const
{
    const TSessionRecord& session = Checked(FSessions, SessionOfRun(RunOfSample(index)));
    return TicksToMs(TickOf(index) - TickOf(RunFirstSample(session.FirstRun)));
}

void TDataLogStore::SetSyncTime(uint32_t tick, TDateTime time)
{
    SyncTick = tick;
    SyncTime = time;
    if (Samples.empty() || tick == kNoSyncTick || TickDiff(tick, Samples.back().Tick) >= kSyncReach)
        return;
    for (int32_t r = RunCount() - 1; r >= 0; --r) {
        const int32_t first = FRuns[r].FirstSample;
        const uint32_t t = Samples[first].Tick;
        FRuns[r].StartTime = time - TicksToMs(tick - t) / kMsPerDay;
        // Runs before a pause this long are not dated from this point.
        if (r > 0 && TickDiff(t, Samples[first - 1].Tick) >= kSyncReach)
            break;
    }
}

void TDataLogStore::SaveToStream(TStream& stream) const
{
    const uint32_t bytes = static_cast<uint32_t>(Samples.size() * sizeof(TLogSample));
    stream.WriteLE<double>(DownloadTime);
    stream.WriteLE<uint32_t>(kLogDataMagic);
    stream.WriteLE<uint32_t>(SamplePeriod);
    stream.WriteLE<uint32_t>(bytes);
    stream.WriteBuffer(Samples.data(), bytes);
}

void TDataLogStore::LoadFromStream(TStream& stream)
{
    const TDateTime downloadTime = stream.ReadLE<double>();
    if (stream.ReadLE<uint32_t>() != kLogDataMagic)
        throw Exception("Invalid data");
    // Only the low 16 bits of the stored period hold it.
    const uint32_t samplePeriod = stream.ReadLE<uint32_t>() & 0xFFFF;
    const int32_t bytes = stream.ReadLE<int32_t>();
    if (bytes < 0)
        throw ERangeError("Range check error");
    // A damaged count must not make us allocate or read past the data.
    if (bytes > stream.Remaining())
        throw Exception("Invalid data");

    // Read through a small buffer rather than into a zero-filled array: the array's memory is
    // then written once instead of twice.
    const size_t count = static_cast<size_t>(bytes) / sizeof(TLogSample);
    TLogArray samples;
    samples.reserve(count);
    AdviseHugePages(samples.data(), count * sizeof(TLogSample));
    std::array<TLogSample, kReadChunk> chunk;
    while (samples.size() < count) {
        const size_t n = std::min(chunk.size(), count - samples.size());
        stream.ReadBuffer(chunk.data(), n * sizeof(TLogSample));
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    stream.Seek(bytes % static_cast<int32_t>(sizeof(TLogSample)), TSeekOrigin::Current);

    DownloadTime = downloadTime;
    SamplePeriod = samplePeriod;
    SetSamples(std::move(samples));
    SyncTime = 0;  // the run notes block brings the synchronisation point
}

void TDataLogStore::SaveNotes(TStream& stream) const
{
    int64_t size = kNotesHeaderSize;
    for (const TRunRecord& run : FRuns)
        size += kNoteEntryHeaderSize + static_cast<int64_t>(run.Note.size());
    if (size > kMaxNotesSize)
        throw Exception("Too many notes");

    stream.WriteLE<uint32_t>(kRunNotesMagic);
    stream.WriteLE<uint16_t>(static_cast<uint16_t>(size));
    stream.WriteLE<uint32_t>(SyncTick);
    stream.WriteLE<double>(SyncTime);
    stream.WriteLE<uint16_t>(static_cast<uint16_t>(FRuns.size()));
    for (const TRunRecord& run : FRuns) {
        stream.WriteLE<uint32_t>(static_cast<uint32_t>(run.FirstSample));
        stream.WriteLE<uint16_t>(static_cast<uint16_t>(run.Note.size()));
        stream.WriteBuffer(run.Note.data(), run.Note.size());
    }
}

void TDataLogStore::LoadNotes(TStream& stream)
{
    const int64_t start = stream.Position();
    uint32_t magic = 0;
    if (stream.ReadPlainLE(magic) != sizeof magic || magic != kRunNotesMagic) {
        stream.SetPosition(start);
        return;
    }
    const TNotesBlock block = ReadNotesBlock(stream);
    if (block.Sync)
        SetSyncTime(block.Sync->first, block.Sync->second);
    // Notes follow the sample that starts their run, whatever number the run has now.
    for (const TNoteEntry& entry : block.Entries) {
        const int64_t run = entry.FirstSample < Samples.size() ? RunOfSample(static_cast<int32_t>(entry.FirstSample))
                                                               : entry.FirstSample;
        if (run < RunCount())
            FRuns[static_cast<size_t>(run)].Note = entry.Text;
    }
}

}  // namespace zkt
