#pragma once
// One log: its samples split into runs (stretches of continuous logging long enough to count)
// and sessions (groups of runs without a long pause), a note per run, the tick period and the
// synchronisation point that dates the runs. Travels as the log data block and the run notes block.

#include <cstdint>
#include <string>
#include <vector>

#include "ECUTypes.h"
#include "Streams.h"
#include "SysUtils.h"

namespace zkt {

using TLogArray = std::vector<TLogSample>;

struct TRunRecord {
    int32_t Session = 0;      // index of the run's session
    int32_t FirstSample = 0;  // both inclusive, indexes into the samples
    int32_t LastSample = 0;
    TDateTime StartTime = 0;  // 0 while unknown
    std::string Note;         // Windows-1252
};

struct TSessionRecord {
    int32_t FirstRun = 0;
    int32_t RunCount = 0;
};

class TDataLogStore {
public:
    static constexpr uint32_t kNoSyncTick = 0xFFFFFFFF;

    TLogArray Samples;             // in log order
    int32_t DiscardedSamples = 0;  // replaced by SetSamples because their tick did not rise
    uint32_t SamplePeriod = 0;     // milliseconds per tick; set before SetSamples
    TDateTime DownloadTime = 0;
    uint32_t SyncTick = 0;  // logger tick of SyncTime; kNoSyncTick: none
    TDateTime SyncTime = 0;
    bool NotesModified = false;  // kept for the viewer; the store never sets it

    // Takes the array over, replaces samples whose tick does not rise by their predecessor and
    // splits the log into runs and sessions.
    void SetSamples(TLogArray samples);

    // Runs and sessions follow from the samples: SetSamples and LoadFromStream make them, the
    // notes block and SetSyncTime add to the runs.
    const std::vector<TRunRecord>& Runs() const { return FRuns; }
    const std::vector<TSessionRecord>& Sessions() const { return FSessions; }

    int32_t RunCount() const { return static_cast<int32_t>(FRuns.size()); }
    int32_t SampleCount() const { return static_cast<int32_t>(Samples.size()); }
    int32_t SessionCount() const { return static_cast<int32_t>(FSessions.size()); }

    // Indexes out of range raise ERangeError.
    void GetSample(int32_t index, TLogSample& sample) const { sample = SampleAt(index); }
    void GetSession(int32_t index, TSessionRecord& session) const;
    // Samples outside runs belong to the next run (RunCount after the last one).
    int32_t RunOfSample(int32_t index) const;
    int32_t SessionOfRun(int32_t run) const { return RunAt(run).Session; }
    int32_t RunFirstSample(int32_t run) const { return RunAt(run).FirstSample; }
    int32_t RunLastSample(int32_t run) const { return RunAt(run).LastSample; }
    TDateTime RunStartTime(int32_t run) const;  // 0 for a run that does not exist
    TDateTime SessionStartTime(int32_t session) const;

    // Milliseconds on the logger's clock: 32-bit products that wrap.
    int32_t RunStartMs(int32_t run) const;
    int32_t RunDurationMs(int32_t run) const;
    int32_t SampleMs(int32_t index) const;
    int32_t SampleMsInRun(int32_t index) const;
    int32_t SampleMsInSession(int32_t index) const;

    void GetRunNote(int32_t run, std::string& text) const { text = RunAt(run).Note; }
    void SetRunNote(int32_t run, const std::string& text) { RunAt(run).Note = text; }

    // Stores the synchronisation point and dates the runs back from it.
    void SetSyncTime(uint32_t tick, TDateTime time);

    // The log data block. A failed load ("Invalid data", ERangeError, EReadError) leaves the
    // store as it was.
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream);
    // The run notes block; LoadNotes leaves stream and store alone when no block starts there.
    // SaveNotes raises "Too many notes" before writing anything when the notes do not fit.
    void SaveNotes(TStream& stream) const;
    void LoadNotes(TStream& stream);

private:
    const TLogSample& SampleAt(int32_t index) const;
    const TRunRecord& RunAt(int32_t run) const;
    TRunRecord& RunAt(int32_t run);
    uint32_t TickOf(int32_t index) const { return SampleAt(index).Tick; }
    // SamplePeriod x ticks as a signed 32-bit product that wraps.
    int32_t TicksToMs(uint32_t ticks) const { return static_cast<int32_t>(ticks * SamplePeriod); }

    std::vector<TRunRecord> FRuns;
    std::vector<TSessionRecord> FSessions;
};

}  // namespace zkt
