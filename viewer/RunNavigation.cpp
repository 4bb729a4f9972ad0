/*
 * Answers the viewer's navigation questions by recomputing them from the store's sessions and runs
 * on every call; nothing keeps state here. A cursor is an offset from the first shown sample, so
 * each function first turns it into a store sample, then into its run and session. Answers come
 * back as run codes or as new cursor offsets from that same first sample. A run code is a run
 * index, or -(session + 1) for a whole session.
 */
#include "RunNavigation.h"

#include <algorithm>

#include "SChartUtils.h"

namespace zkt {

namespace {

TSessionRecord SessionOf(const TDataLogStore& store, int32_t session)
{
    TSessionRecord record;
    store.GetSession(session, record);
    return record;
}

TSessionRecord SessionOfRunRecord(const TDataLogStore& store, int32_t run)
{
    return SessionOf(store, store.SessionOfRun(run));
}

// Milliseconds from the first run of the run's session to the run, wrapping like the store.
int32_t MsSinceSessionStart(const TDataLogStore& store, int32_t run)
{
    // The subtraction is unsigned, so the difference stays right across a wrap of the millisecond
    // count: a first run at 4294967000 and a run at 296 give 592.
    const int32_t firstRun = SessionOfRunRecord(store, run).FirstRun;
    return static_cast<int32_t>(static_cast<uint32_t>(store.RunStartMs(run))
                                - static_cast<uint32_t>(store.RunStartMs(firstRun)));
}

}  // namespace

std::optional<int32_t> NextSessionWithRuns(const TDataLogStore& store, int32_t s)
{
    for (int32_t k = s + 1; k < store.SessionCount(); ++k) {
        if (SessionOf(store, k).RunCount > 0)
            return k;
    }
    return std::nullopt;
}

std::optional<int32_t> PreviousSessionWithRuns(const TDataLogStore& store, int32_t s)
{
    // The start is clamped to the session count, so an s past the end searches from the last
    // session down: s 10 with 4 sessions starts at session 3.
    for (int32_t k = std::min(s, store.SessionCount()) - 1; k >= 0; --k) {
        if (SessionOf(store, k).RunCount > 0)
            return k;
    }
    return std::nullopt;
}

int32_t ShownSessionCount(const TDataLogStore& store)
{
    int32_t count = 0;
    for (const TSessionRecord& s : store.Sessions())
        count += s.RunCount > 0;
    return count;
}

int32_t SessionOfSample(const TDataLogStore& store, int32_t sample)
{
    return store.SessionOfRun(store.RunOfSample(sample));
}

std::optional<int32_t> NextSessionCode(const TDataLogStore& store, int32_t firstSample, bool sessionView)
{
    const std::optional<int32_t> next = NextSessionWithRuns(store, SessionOfSample(store, firstSample));
    if (!next)
        return std::nullopt;
    // Session codes are negative, so session 0 gives -1 and never collides with a run index, which
    // is 0 or more.
    return sessionView ? -(*next + 1) : SessionOf(store, *next).FirstRun;
}

std::optional<int32_t> PreviousSessionCode(const TDataLogStore& store, int32_t firstSample, bool sessionView)
{
    const std::optional<int32_t> previous = PreviousSessionWithRuns(store, SessionOfSample(store, firstSample));
    if (!previous)
        return std::nullopt;
    return sessionView ? -(*previous + 1) : SessionOf(store, *previous).FirstRun;
}

std::vector<int32_t> NextRunCursorSteps(const TDataLogStore& store, int32_t firstSample, int32_t cursor)
{
    const int32_t run = store.RunOfSample(firstSample + cursor);
    const TSessionRecord session = SessionOfRunRecord(store, run);
    const int32_t next = run + 1;
    // FirstRun + RunCount is one past the session's last run, so the step never leaves the
    // session.
    if (next >= session.FirstRun + session.RunCount)
        return {};
    return {store.RunLastSample(next) - firstSample, store.RunFirstSample(next) - firstSample};
}

std::optional<int32_t> PreviousRunCursor(const TDataLogStore& store, int32_t firstSample, int32_t cursor)
{
    const int32_t sample = firstSample + cursor;
    const int32_t run = store.RunOfSample(sample);
    if (run == SessionOfRunRecord(store, run).FirstRun)
        return std::nullopt;
    // With a run starting at sample 500, firstSample 100 and cursor 400, the sample is already the
    // run's start, so the answer is the previous run's first sample minus 100.
    const int32_t target = sample > store.RunFirstSample(run) ? run : run - 1;
    return store.RunFirstSample(target) - firstSample;
}

int32_t AllRunsCode(const TDataLogStore& store, int32_t firstSample, int32_t cursor, bool checked)
{
    const int32_t run = store.RunOfSample(firstSample + cursor);
    return checked ? -(store.SessionOfRun(run) + 1) : run;
}

std::optional<int32_t> ArrowKeyTarget(int32_t index, int32_t count, bool left, bool ctrl)
{
    const int32_t step = (ctrl ? 10 : 1) * (left ? -1 : 1);
    // The sum is taken in 64 bits so that an index near the int32 limit cannot overflow. A step
    // past either end gives nothing instead of clamping: index 5 of 8 with Ctrl and right gives
    // nothing.
    const int64_t target = int64_t{index} + step;
    if (target < 0 || target >= count)
        return std::nullopt;
    return static_cast<int32_t>(target);
}

std::string RunNumberText(const TDataLogStore& store, int32_t run)
{
    const TSessionRecord session = SessionOfRunRecord(store, run);
    // The first number is the run's place within its session, counting from 1: run 7 in a session
    // with FirstRun 6 and RunCount 5 gives "Run\r2/5".
    return "Run\r" + std::to_string(run - session.FirstRun + 1) + "/" + std::to_string(session.RunCount);
}

std::string RunLengthText(const TDataLogStore& store, int32_t run)
{
    return "  Run length\r   " + FormatTimeSpan(0, store.RunDurationMs(run) / 1000.0);
}

std::string RunOffsetText(const TDataLogStore& store, int32_t run)
{
    return "+ " + FormatTimeSpan(0, MsSinceSessionStart(store, run) / 1000.0);
}

std::string SessionNumberText(const TDataLogStore& store, int32_t session)
{
    // The first number is the store index plus one, and the count covers only sessions that hold
    // runs.
    return "Session\r" + std::to_string(session + 1) + "/" + std::to_string(ShownSessionCount(store));
}

}  // namespace zkt
