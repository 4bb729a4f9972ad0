#pragma once
// What the analysis settings dialog shows and reads back, the check it makes before OK closes it,
// and where the settings are kept: window-free, so the tests go through every case without a
// dialog.

#include <cstdint>
#include <optional>
#include <string>

#include "AnalysisConfig.h"
#include "IniFiles.h"

namespace zkt {

// The dialog's controls: whole percent for the limits and the speed ratio, km/h and km/h/s.
struct TAnalysisControls {
    int32_t FrontSoftLimit = 0;
    int32_t FrontHardLimit = 0;
    int32_t RearSoftLimit = 0;
    int32_t RearHardLimit = 0;
    int32_t FRMaxRatio = 0;
    int32_t MinSpeed = 0;
    int32_t MaxDecel = 0;
    bool InvertedSuspension = false;
    bool operator==(const TAnalysisControls&) const = default;
};

// Fractions times 100 and speeds as they are, rounded halves to even (a value that is no
// number shows as 0).
TAnalysisControls AnalysisControls(const TAnalysisConfig& config);
// The percentages divided by 100, the speeds as they are.
TAnalysisConfig AnalysisFromControls(const TAnalysisControls& controls);

// Field by field, bit for bit, as the settings record compares.
bool SameAnalysisConfig(const TAnalysisConfig& a, const TAnalysisConfig& b);

// A soft limit above its hard limit, front pair first; equal limits pass.
enum class TLimitField { FrontHardLimit, RearHardLimit };
struct TLimitViolation {
    std::string Message;
    TLimitField Focus;  // the control to correct
};
std::optional<TLimitViolation> CheckLimits(const TAnalysisControls& controls);

// The settings in the section "Config": read at start (a missing key gives the record's default)
// and written when the user changed them.
TAnalysisConfig ReadAnalysisConfig(const TMemIniFile& ini);
void WriteAnalysisConfig(TMemIniFile& ini, const TAnalysisConfig& config);

}  // namespace zkt
