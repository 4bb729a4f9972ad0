/*
 * Finds wheel-lock and bottoming events in a run by scanning it sample by sample. DetectEvents
 * drives a TEventDetector, whose Step runs LockStep and BottomStep for each side. Each side keeps
 * its event under way in a TOpenEvent and appends it to its list when it ends. Finish closes those
 * still open at the last sample. EventHighlights and EventMemoLines turn a list into chart spans
 * and into the lines of the data panel's lists.
 */
#include "EventDetection.h"

#include <algorithm>
#include <cmath>

#include "ECUTypes.h"

namespace zkt {

namespace {

// Also the gap within which a new lock extends the previous one instead of starting another.
constexpr int32_t kDecelWindow = 10;     // samples over which the deceleration is taken and locks merge
constexpr double kKeepDecelShare = 0.8;  // share of MaxDecel that keeps a lock open
constexpr double kHysteresis = 0.1;      // travel fraction below the soft limit that ends a bottoming

constexpr uint32_t kFlaggedPen = 0x0000FF;
constexpr uint32_t kFlaggedBrush = 0x000050;
constexpr uint32_t kPlainPen = 0x00E0E0;
constexpr uint32_t kPlainBrush = 0x004040;

void Close(TEventRecord& event, TEventArray& list, int32_t endSample, double endTime)
{
    // The duration runs to the time of the first sample past the event, while EndSample is the
    // last sample inside it.
    event.Duration = endTime - event.StartTime;
    event.EndSample = endSample;
    list.push_back(event);
}

// km/h per second over the last ten samples; 0 before the tenth sample and where the store
// repeated a sample so often that no time passed.
double Decel(int32_t i, const double* X, const float* speed)
{
    if (i < kDecelWindow)
        return 0;
    // Example: 50 km/h ten samples back and 40 km/h now over 0.5 s give 20 km/h/s. A positive
    // value means slowing.
    const double dt = X[i] - X[i - kDecelWindow];
    if (!(dt > 0))
        return 0;
    return (double{speed[i - kDecelWindow]} - speed[i]) / dt;
}

}  // namespace

void TEventDetector::LockStep(TOpenEvent& lock, TEventArray& list, int32_t i, const double* X, double own, double other,
                              double decel)
{
    const double F = Config.FRSpeedFactor;
    const double M = Config.MinSpeed;
    const double D = Config.MaxDecel;
    if (lock.Open) {
        // A NaN deceleration keeps the lock open.
        const bool keep = (other * F >= own && other >= M) || !(decel < kKeepDecelShare * D);
        if (!keep) {
            Close(lock.Event, list, i - 1, X[i]);
            lock.Open = false;
        }
        return;
    }
    const bool braking = decel > D;
    // Opening needs strict inequalities and the full D, a higher bar than staying open.
    if (!((other * F > own && other > M) || braking))
        return;
    // When the list already holds two or more events and the last one ended within the last 10
    // samples, that event is extended to this sample instead of opening a new one. The lock stays
    // closed, so the next sample tests again.
    if (list.size() >= 2 && list.back().EndSample > i - kDecelWindow) {
        list.back().EndSample = i;
        list.back().Duration = X[i] - list.back().StartTime;
        return;
    }
    // A braking lock began when the wheel started to slow down; never before the range.
    const int32_t start = braking ? std::max(i - kDecelWindow, 0) : i;
    // The record's fields are the start time, a duration of 0, the start sample, an end sample of
    // 0 and the flag. For a lock the flag marks braking.
    lock.Event = TEventRecord{X[start], 0, start, 0, braking};
    lock.Open = true;
}

void TEventDetector::BottomStep(TOpenEvent& bottom, TEventArray& list, int32_t i, const double* X, double travel,
                                float soft, float hard)
{
    if (bottom.Open) {
        // The flag sticks once the travel passes the hard limit at any sample while the event is
        // open.
        if (travel > hard)
            bottom.Event.Flag = true;
        // Example: with a soft limit of 0.9 the bottoming opens above 0.9 and ends only below 0.8,
        // so travel dithering at the limit does not split it.
        if (travel < double{soft} - kHysteresis) {
            Close(bottom.Event, list, i - 1, X[i]);
            bottom.Open = false;
        }
    } else if (travel > soft) {
        bottom.Event = TEventRecord{X[i], 0, i, 0, travel > hard};
        bottom.Open = true;
    }
}

void TEventDetector::Step(int32_t i, const double* X, const float* FS, const float* RS, double frontTravel,
                          double rearTravel)
{
    const double frontDecel = Decel(i, X, FS);
    const double rearDecel = Decel(i, X, RS);
    // Each wheel's lock is judged against the other wheel's speed.
    LockStep(FrontLock, Events.FrontLocks, i, X, FS[i], RS[i], frontDecel);
    LockStep(RearLock, Events.RearLocks, i, X, RS[i], FS[i], rearDecel);
    BottomStep(FrontBottom, Events.FrontBottoms, i, X, frontTravel, Config.FrontSoftLimit, Config.FrontHardLimit);
    BottomStep(RearBottom, Events.RearBottoms, i, X, rearTravel, Config.RearSoftLimit, Config.RearHardLimit);
}

void TEventDetector::Finish(int32_t n, const double* X)
{
    const std::pair<TOpenEvent*, TEventArray*> kinds[] = {{&FrontLock, &Events.FrontLocks},
                                                          {&RearLock, &Events.RearLocks},
                                                          {&FrontBottom, &Events.FrontBottoms},
                                                          {&RearBottom, &Events.RearBottoms}};
    for (auto [open, list] : kinds) {
        // An event still open ends at the last sample, using that sample for both its end sample
        // and its time.
        if (open->Open)
            Close(open->Event, *list, n - 1, X[n - 1]);
        open->Open = false;
    }
}

TRunEvents DetectEvents(const TAnalysisConfig& config, const std::vector<double>& X, const std::vector<float>& FS,
                        const std::vector<float>& RS, const std::vector<double>& frontTravel,
                        const std::vector<double>& rearTravel)
{
    TEventDetector detector(config);
    const auto n = static_cast<int32_t>(X.size());
    // frontTravel and rearTravel are indexed by i and must be at least as long as X.
    for (int32_t i = 0; i < n; ++i)
        detector.Step(i, X.data(), FS.data(), RS.data(), frontTravel[i], rearTravel[i]);
    // Finish reads X[n - 1], so an empty run skips it.
    if (n > 0)
        detector.Finish(n, X.data());
    return detector.Events;
}

const TEventArray* EventsOfParam(const TRunEvents& events, uint8_t param)
{
    // Speed channels map to their lock lists and travel channels to their bottoming lists. Any
    // other channel has no events and gets null.
    switch (param) {
    case epFrontSpeed: return &events.FrontLocks;
    case epRearSpeed: return &events.RearLocks;
    case epFrontTravel: return &events.FrontBottoms;
    case epRearTravel: return &events.RearBottoms;
    default: return nullptr;
    }
}

TChannelHighlights EventHighlights(const TEventArray& events)
{
    TChannelHighlights highlights;
    highlights.reserve(events.size());
    for (const TEventRecord& e : events) {
        highlights.push_back(
            {e.StartSample, e.EndSample, e.Flag ? kFlaggedPen : kPlainPen, e.Flag ? kFlaggedBrush : kPlainBrush});
    }
    // The chart wants its spans by position; a back-dated lock can start before an earlier one.
    std::stable_sort(highlights.begin(), highlights.end(), [](const TChannelHighlight& a, const TChannelHighlight& b) {
        return a.StartIndex < b.StartIndex;
    });
    return highlights;
}

std::vector<std::string> EventMemoLines(const TEventArray& events)
{
    std::vector<std::string> lines;
    lines.reserve(events.size());
    for (const TEventRecord& e : events) {
        const std::string time = FormatTimeSpan(2, e.StartTime);
        // Flagged times are wrapped in style codes that ShowEventLines strips off and renders in
        // bold.
        lines.push_back(e.Flag ? "\x02\x03" + time + "\x03\x02" : time);
    }
    return lines;
}

}  // namespace zkt
