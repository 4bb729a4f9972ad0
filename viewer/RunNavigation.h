#pragma once
// Where the viewer's run and session steps, the all-runs switch and the arrow keys lead, and the
// run labels' texts: arithmetic over the store, apart from the window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataLogClasses.h"

namespace zkt {

// The session after (before) s that holds runs; nothing when there is none. The last session can
// be empty, and a session without runs is never shown.
std::optional<int32_t> NextSessionWithRuns(const TDataLogStore& store, int32_t s);
std::optional<int32_t> PreviousSessionWithRuns(const TDataLogStore& store, int32_t s);
// Sessions that hold runs (all but an empty last one).
int32_t ShownSessionCount(const TDataLogStore& store);

// The session of the first shown sample.
int32_t SessionOfSample(const TDataLogStore& store, int32_t sample);

// The run code the session steps show: the whole next (previous) session in session view, else
// its first run; nothing at either end.
std::optional<int32_t> NextSessionCode(const TDataLogStore& store, int32_t firstSample, bool sessionView);
std::optional<int32_t> PreviousSessionCode(const TDataLogStore& store, int32_t firstSample, bool sessionView);

// Session view: the cursor positions (chart samples) that the next-run step visits in turn, the
// next run's last and then its first sample; empty at the session's last run.
std::vector<int32_t> NextRunCursorSteps(const TDataLogStore& store, int32_t firstSample, int32_t cursor);
// Session view: the cursor's new position for the previous-run step: the start of the cursor's
// run, or of the run before when the cursor is already there; nothing in the session's first run.
std::optional<int32_t> PreviousRunCursor(const TDataLogStore& store, int32_t firstSample, int32_t cursor);

// The run code the all-runs switch shows: the cursor's whole session when checked, else its run.
int32_t AllRunsCode(const TDataLogStore& store, int32_t firstSample, int32_t cursor, bool checked);

// The cursor index an arrow key leads to (1 sample, 10 with Ctrl); nothing beyond the data.
std::optional<int32_t> ArrowKeyTarget(int32_t index, int32_t count, bool left, bool ctrl);

// Run labels; "\r" breaks a label into two lines.
std::string RunNumberText(const TDataLogStore& store, int32_t run);  // "Run\r2/5"
std::string RunLengthText(const TDataLogStore& store, int32_t run);
// The run's start as an offset from its session's first run, for runs without a known time.
std::string RunOffsetText(const TDataLogStore& store, int32_t run);
std::string SessionNumberText(const TDataLogStore& store, int32_t session);  // "Session\r1/3"

}  // namespace zkt
