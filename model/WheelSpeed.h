#pragma once
// The wheel speed that the live values and the sample decoder both derive from a wheel's pulse
// counter and pulse timer.

#include <cstdint>

namespace zkt {

// Turns per second from the pulses counted since the reference pulse and the pulse-timer units
// (100 us) between the two; both counters wrap, and the denominator is a 32-bit product. False,
// with speed untouched, when there is no tooth count or no time between the pulses.
inline bool PulseSpeed(uint8_t pulses, uint8_t lastPulses, uint16_t pulseTime, uint16_t lastPulseTime, uint8_t teeth,
                       float& speed)
{
    const uint32_t count = static_cast<uint8_t>(pulses - lastPulses);
    const uint32_t time = static_cast<uint16_t>(pulseTime - lastPulseTime);
    const auto divisor = static_cast<int32_t>(uint32_t{teeth} * 100u * time);
    if (divisor == 0)
        return false;
    speed = static_cast<float>(count / static_cast<double>(divisor) * 1000000);
    return true;
}

}  // namespace zkt
