#pragma once
// The computation behind the display of one run or one session: time axis, chart channel values,
// wheel speeds, travel velocities and events, all from one pass over the range's samples. Also
// the chart and panel layouts' defaults and checks.

#include <cstdint>
#include <vector>

#include "AnalysisConfig.h"
#include "DataLogClasses.h"
#include "ECUClasses.h"
#include "EventDetection.h"
#include "LogFile.h"
#include "SChartUtils.h"

namespace zkt {

// Front travel %, rear travel %, vertical acceleration g, front speed km/h.
TDisplayArray DefaultChartLayout();
// One entry per parameter 2..12 with its lowest non-zero unit.
TDisplayArray DefaultPanelLayout();

// Unit-set helpers over a parameter's 32-bit unit mask (codes 0..18).
int32_t UnitCount(uint32_t units);
uint8_t NthUnit(uint32_t units, int32_t n);
uint8_t LowestUnit(uint32_t units);

// Drops the entries whose parameter the controller does not define, keeping the order of the
// others; an entry whose unit code lies outside the unit table gets its parameter's first unit.
void ValidateLayout(TDisplayArray& Layout, const TController& controller);

// What one ShowRun computes. Chart sample i is store sample FirstSample + i.
struct TRunView {
    int32_t RunCode = 0;  // run index, or -(session + 1) for a whole session
    int32_t Session = 0;
    int32_t FirstSample = 0;
    int32_t ShownCount = 0;
    TDoubleDynArray X;                            // seconds from the start of the run or session
    std::vector<TSingleDynArray> Values;          // per chart layout entry; NaN and errors give 0
    TSingleDynArray FrontSpeed, RearSpeed;        // km/h
    TSingleDynArray FrontVelocity, RearVelocity;  // travel velocity, m/s
    TRunEvents Events;
    uint32_t FrontDiscarded = 0;  // speed rises the decoder limited in this pass
    uint32_t RearDiscarded = 0;
};

// Decodes the range that code names (an existing run, or a session with runs) once and computes
// everything the display shows into view, in the memory its arrays hold when that is large
// enough. Resets the controller's decoder first; leaves the controller holding the range's last
// sample.
void ComputeRun(const TDataLogStore& store, TController& controller, const TDisplayArray& chartLayout,
                const TAnalysisConfig& config, int32_t code, TRunView& view);
// The same into new arrays.
TRunView ComputeRun(const TDataLogStore& store, TController& controller, const TDisplayArray& chartLayout,
                    const TAnalysisConfig& config, int32_t code);

// The values of one layout entry over the shown range, decoded afresh from its first sample, so
// that they equal ComputeRun's.
TSingleDynArray ComputeChannel(const TDataLogStore& store, TController& controller, const TDisplayItem& item,
                               int32_t firstSample, int32_t count);

}  // namespace zkt
