/*
 * Implements the shared read. It copies from the receive ring until count bytes have arrived, and
 * raises a time-out when the wait for more bytes exceeds the read time-out.
 */
#include "CommChannelBase.h"

#include <chrono>

namespace zkt {

void TCommChannelBase::RaiseTimeout()
{
    lastError_ = TimeoutText();
    throw ETimeOutError(lastError_);
}

void TCommChannelBase::Read(void* buffer, int count)
{
    using Clock = std::chrono::steady_clock;
    BeginRead();
    auto* out = static_cast<uint8_t*>(buffer);
    Clock::time_point start = Clock::now();
    while (count > 0) {
        if (InCount() == 0) {
            if (Clock::now() - start > std::chrono::milliseconds(readTimeout_))
                RaiseTimeout();
            WaitForBytes(count);
            continue;
        }
        const int n = ring_.Take(out, count);
        out += n;
        count -= n;
        // The clock restarts only after progress, so the time-out limits each wait between
        // arrivals rather than the whole read.
        if (count > 0)
            start = Clock::now();
    }
}

}  // namespace zkt
