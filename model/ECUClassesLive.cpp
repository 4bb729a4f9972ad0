// Live values of TController: the polled live block and raw values, the wheel speeds derived
// from them, and the live state as a log sample.

#include "ECUClasses.h"
#include "WheelSpeed.h"

namespace zkt {

namespace {

// The speed state of one wheel against one live block.
struct TLiveWheel {
    uint8_t& LastPulses;
    uint16_t& LastPulseTime;
    float& Speed;
};

// Half the pulse timer's range: no pulse for that long (3.2768 s) means the wheel stands.
constexpr uint16_t kStandTime = 32768;

void UpdateWheel(const TLiveWheel& w, uint8_t pulses, uint16_t pulseTime, uint16_t timer, uint8_t teeth)
{
    if (pulses != w.LastPulses) {
        // No tooth count, or a pulse at the reference's own time: no speed can be had from it,
        // so the wheel keeps its speed and the new pulse becomes the reference.
        PulseSpeed(pulses, w.LastPulses, pulseTime, w.LastPulseTime, teeth, w.Speed);
        w.LastPulses = pulses;
        w.LastPulseTime = pulseTime;
    } else if (static_cast<uint16_t>(timer - pulseTime) >= kStandTime) {
        w.Speed = 0;
        w.LastPulseTime = static_cast<uint16_t>(timer - kStandTime);
    }
}

}  // namespace

void TController::UpdateLiveValues(const TLiveBlock& live, std::span<const uint16_t> analog)
{
    Live = live;
    if (SpeedStateValid) {
        UpdateWheel({LastFrontPulses, LastFrontPulseTime, FrontSpeed}, Live.FrontPulses, Live.FrontPulseTime,
                    Live.Timer, Config.FrontTeeth);
        UpdateWheel({LastRearPulses, LastRearPulseTime, RearSpeed}, Live.RearPulses, Live.RearPulseTime, Live.Timer,
                    Config.RearTeeth);
    } else {
        LastFrontPulses = Live.FrontPulses;
        LastRearPulses = Live.RearPulses;
        LastFrontPulseTime = Live.FrontPulseTime;
        LastRearPulseTime = Live.RearPulseTime;
    }
    SpeedStateValid = true;
    for (size_t i = 0; i < Inputs.size() && i < analog.size(); ++i)
        Inputs[i].Raw = analog[i];
    Notify(cfLiveValues);
}

TLogSample TController::LiveSample() const
{
    TLogSample sample{};
    sample.FrontPulses = Live.FrontPulses;
    sample.RearPulses = Live.RearPulses;
    sample.FrontPulseTime = Live.FrontPulseTime;
    sample.RearPulseTime = Live.RearPulseTime;
    for (size_t k = 0; k < kSampleAnalogSlots.size(); ++k) {
        const TSensor* sensor = Sensors[kSampleAnalogSlots[k]].get();
        const bool held = sensor != nullptr && ChannelIn(*sensor, Inputs.size());
        sample.Analog[k] = held ? Inputs[sensor->Channel].Raw : 0xFFFF;
    }
    return sample;
}

}  // namespace zkt
