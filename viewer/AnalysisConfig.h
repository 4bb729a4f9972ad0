#pragma once
// The viewer's analysis parameters: bottoming limits, wheel-lock thresholds and the travel
// channels' orientation. Kept in the settings section "Config".

namespace zkt {

struct TAnalysisConfig {
    float FrontSoftLimit = 0.8f;  // travel fraction above which a front bottoming starts
    float FrontHardLimit = 0.9f;  // travel fraction above which it is hard (flagged)
    float RearSoftLimit = 0.8f;
    float RearHardLimit = 0.9f;
    float FRSpeedFactor = 0.6f;       // speed ratio below which the slower wheel counts as locking
    float MinSpeed = 10;              // km/h: the other wheel's speed above which the ratio test applies
    float MaxDecel = 50;              // km/h per second: wheel deceleration above which a lock starts
    bool InvertedSuspension = false;  // the travel channels are scaled upside down
};

}  // namespace zkt
