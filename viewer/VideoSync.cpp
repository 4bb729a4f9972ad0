/*
 * Maps a view's run code to the runs it shows, stores each run's video name and synchronisation in
 * the model's RunVideos and VideoSyncs arrays (indexed by run), and converts between chart cursor
 * time and player position through each run's Offset. Functions that write across a shown range
 * first grow the arrays to the store's run count; the others check bounds with HasEntry. In
 * session view chart time counts from the session's first run, so each run's graph time is shifted
 * by RunStartDistance. TVideoFollow's pending flag lets VideoToCursor skip the one progress event
 * that answers a seek made by CursorToVideo.
 */
#include "VideoSync.h"

#include <vector>

namespace zkt {

namespace {

// Writers first give every run its entry, so that no index lies beyond the arrays.
template <typename T>
void ExtendToRuns(std::vector<T>& items, const TDataLogStore& store)
{
    if (items.size() < static_cast<size_t>(store.RunCount()))
        items.resize(static_cast<size_t>(store.RunCount()));
}

bool HasEntry(const auto& items, int32_t run) { return run >= 0 && static_cast<size_t>(run) < items.size(); }

}  // namespace

std::optional<TShownRuns> ShownRunsOf(const TDataLogStore& store, int32_t runCode, int32_t firstSample)
{
    if (runCode >= 0) {
        if (runCode >= store.RunCount())
            return std::nullopt;
        return TShownRuns{false, runCode, runCode};
    }
    // Negative run codes name sessions: -1 is session 0 and -3 is session 2.
    const int32_t session = -runCode - 1;
    if (session >= store.SessionCount() || firstSample < 0 || firstSample >= store.SampleCount())
        return std::nullopt;
    TSessionRecord record;
    store.GetSession(session, record);
    if (record.RunCount <= 0)
        return std::nullopt;
    // For example, FirstRun 4 with RunCount 3 shows runs 4 to 6.
    return TShownRuns{true, record.FirstRun, record.FirstRun + record.RunCount - 1};
}

std::optional<int32_t> CurrentVideoRun(const TDataLogStore& store, const TShownRuns& shown, int32_t firstSample,
                                       int32_t cursorIndex)
{
    if (!shown.SessionView)
        return shown.First;
    // The sum is taken in 64 bits so that a large cursor index cannot overflow before the range
    // test.
    const int64_t sample = static_cast<int64_t>(firstSample) + cursorIndex;
    if (cursorIndex < 0 || sample >= store.SampleCount())
        return std::nullopt;
    const int32_t run = store.RunOfSample(static_cast<int32_t>(sample));
    if (run < shown.First || run > shown.Last)
        return std::nullopt;
    return run;
}

double RunStartDistance(const TDataLogStore& store, int32_t run, int32_t first)
{
    // The start times are in milliseconds: 90500 minus 30000 gives 60.5 seconds.
    return (store.RunStartMs(run) - store.RunStartMs(first)) / 1000.0;
}

void AttachVideo(TViewLogModel& doc, const TShownRuns& shown, const std::string& name)
{
    ExtendToRuns(doc.RunVideos, *doc.Store);
    ExtendToRuns(doc.VideoSyncs, *doc.Store);
    for (int32_t run = shown.First; run <= shown.Last; ++run) {
        doc.RunVideos[static_cast<size_t>(run)] = name;
        // Offset is left as it was, so ResyncVideo can later restore the same tie.
        doc.VideoSyncs[static_cast<size_t>(run)].Synced = 0;
    }
}

void SyncVideo(TViewLogModel& doc, const TShownRuns& shown, double cursorX, double position)
{
    ExtendToRuns(doc.VideoSyncs, *doc.Store);
    // In session view every run is tied to the one continuous video, each with its own offset.
    for (int32_t run = shown.First; run <= shown.Last; ++run) {
        TVideoSync& sync = doc.VideoSyncs[static_cast<size_t>(run)];
        sync.Synced = 1;
        // For example, cursorX 75 for a run that starts 60 s after the first gives graph time 15;
        // with position 10 the Offset becomes 5.
        sync.GraphTime = shown.SessionView ? cursorX - RunStartDistance(*doc.Store, run, shown.First) : cursorX;
        sync.Offset = sync.GraphTime - position;
    }
}

void UnSyncVideo(TViewLogModel& doc, const TShownRuns& shown)
{
    ExtendToRuns(doc.VideoSyncs, *doc.Store);
    for (int32_t run = shown.First; run <= shown.Last; ++run)
        doc.VideoSyncs[static_cast<size_t>(run)].Synced = 0;
}

bool ResyncVideo(TViewLogModel& doc, const TShownRuns& shown)
{
    // Session view is refused because all its runs share one video, each with its own offset.
    if (shown.SessionView || !HasEntry(doc.VideoSyncs, shown.First))
        return false;
    doc.VideoSyncs[static_cast<size_t>(shown.First)].Synced = 1;
    return true;
}

bool RunSynced(const TViewLogModel& doc, int32_t run)
{
    return HasEntry(doc.VideoSyncs, run) && doc.VideoSyncs[static_cast<size_t>(run)].Synced == 1;
}

TSyncActions SyncActionsFor(const TViewLogModel& doc, std::optional<int32_t> run, bool failedOpen)
{
    if (!run || !doc.Store || *run >= doc.Store->RunCount())
        return {};
    const bool loaded =
        HasEntry(doc.RunVideos, *run) && !doc.RunVideos[static_cast<size_t>(*run)].empty() && !failedOpen;
    const bool synced = RunSynced(doc, *run);
    TSyncActions actions;
    actions.Sync = loaded && !synced;
    actions.UnSync = loaded && synced;
    // Resync is offered only where a VideoSyncs entry exists, so there is a kept offset to reuse.
    actions.Resync = actions.Sync && HasEntry(doc.VideoSyncs, *run);
    return actions;
}

bool RunNeedsVideoLoad(const TViewLogModel& doc, const TShownRuns& shown, const IVideoPlayer& player, int32_t run)
{
    // Only session view switches media per run: load when the player is idle or holds a different
    // file from this run's.
    return shown.SessionView && HasEntry(doc.RunVideos, run)
           && (!player.Active() || player.MediaAddr() != doc.RunVideos[static_cast<size_t>(run)]);
}

bool TVideoFollow::CursorToVideo(const TViewLogModel& doc, const TShownRuns& shown, IVideoPlayer& player, int32_t run,
                                 double cursorX)
{
    if (!RunSynced(doc, run) || !player.Active())
        return false;
    // This flag is set before the seek so that VideoToCursor ignores the progress event answering
    // it.
    VideoSeekPending = true;
    const double graphTime = shown.SessionView ? cursorX - RunStartDistance(*doc.Store, run, shown.First) : cursorX;
    // Continuing the example, graph time 15 minus Offset 5 seeks to 10 s.
    player.SetPosition(graphTime - doc.VideoSyncs[static_cast<size_t>(run)].Offset);
    player.RequestTimePos();
    return true;
}

std::optional<double> TVideoFollow::VideoToCursor(const TViewLogModel& doc, const TShownRuns& shown,
                                                  const IVideoPlayer& player)
{
    if (VideoSeekPending) {
        // The flag clears after a single event, so later playback moves the cursor again.
        VideoSeekPending = false;
        return std::nullopt;
    }
    const double position = player.Position();
    if (!shown.SessionView) {
        if (!RunSynced(doc, shown.First))
            return std::nullopt;
        return position + doc.VideoSyncs[static_cast<size_t>(shown.First)].Offset;
    }
    // The synchronised runs that share the playing video; the first whose time window holds the
    // video time takes the cursor, else the first of them.
    const std::string media = player.MediaAddr();
    std::optional<int32_t> chosen;
    for (int32_t run = shown.First; run <= shown.Last; ++run) {
        if (!RunSynced(doc, run) || !HasEntry(doc.RunVideos, run) || doc.RunVideos[static_cast<size_t>(run)] != media)
            continue;
        const double t = position + doc.VideoSyncs[static_cast<size_t>(run)].Offset;
        // The window is the run's own length in seconds, from 0 up to but not including its
        // duration.
        if (t >= 0 && t < doc.Store->RunDurationMs(run) / 1000.0) {
            chosen = run;
            break;
        }
        if (!chosen)
            chosen = run;
    }
    if (!chosen)
        return std::nullopt;
    // Chart time is the run's start distance plus its graph time, for example 60 + 10 + 5 = 75.
    return RunStartDistance(*doc.Store, *chosen, shown.First) + position
           + doc.VideoSyncs[static_cast<size_t>(*chosen)].Offset;
}

}  // namespace zkt
