#pragma once
// Wheel-lock and bottoming detection over the arrays of one shown range: one step per sample in
// the display's single pass, and the closing of the events still open at the end.

#include <cstdint>
#include <string>
#include <vector>

#include "AnalysisConfig.h"
#include "SChartUtils.h"

namespace zkt {

struct TEventRecord {
    double StartTime = 0;     // seconds on the shown range's time axis
    double Duration = 0;      // seconds from the start to the sample that ended the event
    int32_t StartSample = 0;  // first chart sample of the event
    int32_t EndSample = 0;    // last chart sample of the event
    bool Flag = false;        // lock: triggered by deceleration; bottoming: above the hard limit
    bool operator==(const TEventRecord&) const = default;
};
using TEventArray = std::vector<TEventRecord>;

// The four event lists of one range.
struct TRunEvents {
    TEventArray FrontLocks;
    TEventArray RearLocks;
    TEventArray FrontBottoms;
    TEventArray RearBottoms;
};

class TEventDetector {
public:
    explicit TEventDetector(const TAnalysisConfig& config) : Config(config) {}

    // Sample i of the range: X the times in seconds, FS and RS the wheel speeds in km/h, all
    // known up to i; frontTravel and rearTravel the travels of sample i as fractions of full
    // travel. NaN values fail the tests they take part in.
    void Step(int32_t i, const double* X, const float* FS, const float* RS, double frontTravel, double rearTravel);
    // Closes what is still open after the last of n samples (n > 0), front lock first.
    void Finish(int32_t n, const double* X);

    TRunEvents Events;

private:
    struct TOpenEvent {
        bool Open = false;
        TEventRecord Event;
    };
    void LockStep(TOpenEvent& lock, TEventArray& list, int32_t i, const double* X, double own, double other,
                  double decel);
    void BottomStep(TOpenEvent& bottom, TEventArray& list, int32_t i, const double* X, double travel, float soft,
                    float hard);

    TAnalysisConfig Config;
    TOpenEvent FrontLock, RearLock, FrontBottom, RearBottom;
};

// The events of a whole range at once (what ShowRun does sample by sample).
TRunEvents DetectEvents(const TAnalysisConfig& config, const std::vector<double>& X, const std::vector<float>& FS,
                        const std::vector<float>& RS, const std::vector<double>& frontTravel,
                        const std::vector<double>& rearTravel);

// The event list a chart channel of this parameter shows (front speed: front locks, ...);
// nullptr for parameters without events.
const TEventArray* EventsOfParam(const TRunEvents& events, uint8_t param);

// One highlight per event: red on dark red when flagged, else yellow on dark yellow.
TChannelHighlights EventHighlights(const TEventArray& events);

// The lines of an event memo: each event's start at level 2; a flagged event's line is wrapped
// in the memo's style codes 2 3 ... 3 2 (bold and highlighted).
std::vector<std::string> EventMemoLines(const TEventArray& events);

}  // namespace zkt
