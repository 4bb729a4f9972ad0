// The sample decoder of TController: loads a log sample and derives the wheel speeds.

#include "ECUClasses.h"

#include <algorithm>
#include "WheelSpeed.h"

namespace zkt {

namespace {

// The speed state of one wheel.
struct TWheelState {
    uint8_t& LastPulses;
    uint16_t& LastPulseTime;
    int32_t& LastTick;
    float& Speed;
    uint32_t& Discarded;
};

void TakeReference(const TWheelState& w, uint32_t tick, uint8_t pulses, uint16_t pulseTime)
{
    w.LastPulses = pulses;
    w.LastPulseTime = pulseTime;
    w.LastTick = static_cast<int32_t>(tick);
}

// A rise larger than one step is taken only half a step at a time: it is more likely noise
// than a wheel accelerating.
void LimitedStep(const TWheelState& w, float v, float step)
{
    if (double{w.Speed} + step >= v) {
        w.Speed = v;
    } else {
        w.Speed = w.Speed + step / 2;
        ++w.Discarded;
    }
}

constexpr int32_t kMaxBoundTable = 4096;  // entries of a wheel's bound table

// The fastest a wheel can turn without a pulse for e samples: one tooth in e samples.
float StandBound(double rate, uint8_t teeth, int32_t e)
{
    return static_cast<float>(rate / static_cast<int32_t>(uint32_t{teeth} * static_cast<uint32_t>(e)));
}

std::vector<float> StandBounds(double rate, uint8_t teeth, int32_t limit)
{
    std::vector<float> bounds(static_cast<size_t>(std::clamp(limit + 1, 0, kMaxBoundTable)));
    for (int32_t e = 1; e < static_cast<int32_t>(bounds.size()); ++e)
        bounds[e] = StandBound(rate, teeth, e);
    return bounds;
}

// One wheel of one sample; limit -1 when the tooth count or the sample period is missing.
// Inlined, so that the wheel's fields are reached directly in the per-sample path.
[[gnu::always_inline]] inline void DecodeWheel(const TWheelState& w, uint32_t tick, uint8_t pulses, uint16_t pulseTime,
                                               uint8_t teeth, int32_t limit, double rate, float step,
                                               const std::vector<float>& bounds)
{
    const bool newPulse = pulses != w.LastPulses;
    if (limit < 0) {
        // No speed can be measured; follow the pulses only.
        w.Speed = 0;
        if (newPulse)
            TakeReference(w, tick, pulses, pulseTime);
        return;
    }
    const int32_t e = static_cast<int32_t>(tick - static_cast<uint32_t>(w.LastTick));
    if (newPulse) {
        // A pulse at the reference's own time gives no speed.
        float v;
        if (e < limit && PulseSpeed(pulses, w.LastPulses, pulseTime, w.LastPulseTime, teeth, v))
            LimitedStep(w, v, step);
        TakeReference(w, tick, pulses, pulseTime);
    } else if (e > limit) {
        w.Speed = 0;
    } else if (e > 0) {
        // The wheel cannot turn faster than one tooth in e samples. A tick that went back
        // (e < 0) bounds nothing.
        const float bound = e < static_cast<int32_t>(bounds.size()) ? bounds[e] : StandBound(rate, teeth, e);
        if (bound < w.Speed)
            w.Speed = bound;
    }
}

// Samples without a pulse after which the wheel stands: seconds × rate ÷ teeth, rounded.
int32_t StandLimit(double seconds, double rate, uint8_t teeth)
{
    if (teeth == 0)
        return -1;
    return TryRound32(seconds * rate / teeth).value_or(-1);
}

}  // namespace

[[gnu::always_inline]] inline const TController::TDecoderRates& TController::DecoderRates()
{
    TDecoderRates& r = Rates;
    if (r.Valid && r.SamplePeriod == LogSetup.SamplePeriod && r.FrontTeeth == Config.FrontTeeth
        && r.RearTeeth == Config.RearTeeth && r.MaxWheelAccel == MaxWheelAccel)
        return r;
    r.SamplePeriod = LogSetup.SamplePeriod;
    r.FrontTeeth = Config.FrontTeeth;
    r.RearTeeth = Config.RearTeeth;
    r.MaxWheelAccel = MaxWheelAccel;
    r.Valid = true;
    r.Rate = 1000000.0 / r.SamplePeriod;  // inf for a period of 0
    r.Step = static_cast<float>(MaxWheelAccel / r.Rate);
    r.FrontLimit = StandLimit(3, r.Rate, r.FrontTeeth);
    r.RearLimit = StandLimit(2, r.Rate, r.RearTeeth);
    r.FrontBounds = StandBounds(r.Rate, r.FrontTeeth, r.FrontLimit);
    r.RearBounds = StandBounds(r.Rate, r.RearTeeth, r.RearLimit);
    return r;
}

void TController::DecodeSample(const TLogSample& sample)
{
    DecodeWheels(sample);
    LoadAnalog(sample);
}

void TController::DecodeWheels(const TLogSample& sample)
{
    Live.FrontPulses = sample.FrontPulses;
    Live.RearPulses = sample.RearPulses;
    Live.FrontPulseTime = sample.FrontPulseTime;
    Live.RearPulseTime = sample.RearPulseTime;

    const TWheelState front{LastFrontPulses, LastFrontPulseTime, LastFrontTick, FrontSpeed, FrontDiscarded};
    const TWheelState rear{LastRearPulses, LastRearPulseTime, LastRearTick, RearSpeed, RearDiscarded};
    if (!SpeedStateValid) {
        TakeReference(front, sample.Tick, sample.FrontPulses, sample.FrontPulseTime);
        TakeReference(rear, sample.Tick, sample.RearPulses, sample.RearPulseTime);
        FrontDiscarded = 0;
        RearDiscarded = 0;
        SpeedStateValid = true;
    } else {
        const TDecoderRates& r = DecoderRates();
        DecodeWheel(front, sample.Tick, sample.FrontPulses, sample.FrontPulseTime, r.FrontTeeth, r.FrontLimit, r.Rate,
                    r.Step, r.FrontBounds);
        DecodeWheel(rear, sample.Tick, sample.RearPulses, sample.RearPulseTime, r.RearTeeth, r.RearLimit, r.Rate,
                    r.Step, r.RearBounds);
    }
}

void TController::LoadAnalog(const TLogSample& sample)
{
    TEcuAnInput* inputs = Inputs.data();
#pragma GCC unroll 6
    for (size_t i = 0; i < kSampleAnalogSlots.size(); ++i) {
        if (const int32_t channel = AnalogChannel(i); channel >= 0)
            inputs[channel].Raw = sample.Analog[i];
    }
}

}  // namespace zkt
