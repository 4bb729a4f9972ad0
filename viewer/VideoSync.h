#pragma once
// The arithmetic that ties the runs' video to their graph: which runs a view shows, attaching a
// video and (de)synchronising it, which sync actions apply, and the follow-up in both directions
// (cursor to video position, video position to cursor). Window-free; the player is reached
// through IVideoPlayer, which the window implements over its media player.
//
// Time bases: the video position counts seconds from the start of the media; graph time counts
// seconds from the run's first sample. For a synchronised run video position = graph time -
// Offset.

#include <cstdint>
#include <optional>
#include <string>

#include "ViewLogModel.h"

namespace zkt {

class IVideoPlayer {
public:
    virtual ~IVideoPlayer() = default;
    virtual std::string MediaAddr() const = 0;  // Windows-1252, like the runs' video names
    virtual bool Active() const = 0;
    virtual double Position() const = 0;  // the video's moment as the user knows it
    virtual void SetPosition(double Seconds) = 0;
    virtual void RequestTimePos() = 0;  // its answer comes back as a progress event
};

// The runs the chart shows: one run, or every run of a session.
struct TShownRuns {
    bool SessionView = false;
    int32_t First = 0;  // in session view the session's first run
    int32_t Last = 0;
};

// The shown runs of a view (run code and first shown sample as the run display set them);
// nothing when the store holds no such run or session.
std::optional<TShownRuns> ShownRunsOf(const TDataLogStore& store, int32_t runCode, int32_t firstSample);

// The current run: the shown run, or in session view the cursor's run; nothing when the cursor
// lies outside the shown runs' samples.
std::optional<int32_t> CurrentVideoRun(const TDataLogStore& store, const TShownRuns& shown, int32_t firstSample,
                                       int32_t cursorIndex);

// Seconds from the start of run first to the start of run: the chart time at which run begins in
// the view of first's session.
double RunStartDistance(const TDataLogStore& store, int32_t run, int32_t first);

// Every shown run gets the video and loses its synchronisation (its offset is kept).
void AttachVideo(TViewLogModel& doc, const TShownRuns& shown, const std::string& name);
// Ties every shown run to the video: the cursor's chart time cursorX matches the video position.
void SyncVideo(TViewLogModel& doc, const TShownRuns& shown, double cursorX, double position);
// Unties the shown runs, keeping their offsets.
void UnSyncVideo(TViewLogModel& doc, const TShownRuns& shown);
// Ties the shown run again with its kept offset: single-run view only; false when nothing changed.
bool ResyncVideo(TViewLogModel& doc, const TShownRuns& shown);

// The sync actions a run allows; loaded: its video is open in the player.
struct TSyncActions {
    bool Sync = false;
    bool UnSync = false;
    bool Resync = false;
    bool operator==(const TSyncActions&) const = default;
};
TSyncActions SyncActionsFor(const TViewLogModel& doc, std::optional<int32_t> run, bool loaded);

// True when run has a synchronisation record that is set.
bool RunSynced(const TViewLogModel& doc, int32_t run);

// In session view the cursor entering a run whose video the player does not hold must load it.
bool RunNeedsVideoLoad(const TViewLogModel& doc, const TShownRuns& shown, const IVideoPlayer& player, int32_t run);

// The follow-up between cursor and video. A seek that the cursor makes is answered by a progress
// event, which must not move the cursor back: that one answer is swallowed.
class TVideoFollow {
public:
    // Seeks the player to the cursor's time for a synchronised run; true when it asked.
    bool CursorToVideo(const TViewLogModel& doc, const TShownRuns& shown, IVideoPlayer& player, int32_t run,
                       double cursorX);
    // The chart time for the player's position, or nothing (the answer to the cursor's own seek,
    // or no synchronised run plays).
    std::optional<double> VideoToCursor(const TViewLogModel& doc, const TShownRuns& shown, const IVideoPlayer& player);

    bool VideoSeekPending = false;  // the next progress event answers the cursor's seek
};

}  // namespace zkt
