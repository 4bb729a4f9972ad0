/*
 * Turns raw controller figures into the live display's strings and bar positions using plain
 * arithmetic and snprintf, with no widget involved. The panel calls these functions, and so can
 * anything else.
 */
#include "LiveTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zkt {

namespace {

// The logging state for a full memory: in that state the whole capacity counts as used.
constexpr int kLoggingStateFull = 4;

// Samples per 4096-byte page over the bytes a page spans per sample: 186 records of 22 bytes
// fill a page, 186.1818 is 4096 / 22.
constexpr double kSamplesPerPage = 186;
constexpr double kPageBytesPerSample = 186.1818;
constexpr double kSampleBytes = 22;

std::string Printf(const char* format, auto... args)
{
    // snprintf cuts any output longer than 95 characters; the formats used here produce far fewer.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

}  // namespace

std::string FormatBatteryTime(float percent)
{
    const float hours = percent / 10;
    // For example, 73 % gives 7.3 hours, doubled to 14.6, rounded to 15 and halved to 7.5. For 12
    // %, 1.2 hours falls to the next case: 14.4 five-minute steps round to 14, giving "70 min.".
    if (hours > 1.4)
        return WithDecimalSeparator(Printf("%g", RoundHalfEven(hours * 2.0) / 2)) + " hour";
    if (hours > 1.0 / 6)
        return Printf("%d", static_cast<int>(RoundHalfEven(hours * 60.0 / 5)) * 5) + " min.";
    return Printf("%d", static_cast<int>(RoundHalfEven(hours * 60.0))) + " min.";
}

int BatteryPercent(float fraction)
{
    if (std::isnan(fraction))
        return 0;
    // The value is rounded before clamping: 1.2 gives 100 and -0.1 gives 0.
    return static_cast<int>(std::clamp(RoundHalfEven(fraction * 100.0), 0.0, 100.0));
}

int TravelGaugePosition(float travelPercent)
{
    const std::optional<int32_t> travel = TryRound32(travelPercent);
    if (!travel)
        return 0;
    return std::clamp(100 - *travel, 0, 100);
}

std::string TravelPercentText(float travelPercent)
{
    if (!std::isfinite(travelPercent))
        return "- %";
    return Printf("%.0f %%", static_cast<double>(travelPercent));
}

std::string LoggerMemoryText(uint32_t capacity, const TLiveBlock& live, uint32_t samplePeriod)
{
    if (capacity == 0)
        return " memory size unknown";
    const uint32_t used = live.LoggingState == kLoggingStateFull ? capacity : live.LogAddress;
    const auto percent = static_cast<long long>(RoundHalfEven(double(used) / capacity * 100));
    // In 64 bits: 32 MiB times 186 does not fit a 32-bit product.
    const int64_t freeBytes = int64_t{capacity} - int64_t{used};
    // The result is truncated, not rounded. For example, 1,000,000 free bytes at a 10000 µs period
    // make about 45410 samples, or 454 seconds, or 7.57 minutes, shown as 7.
    const auto minutes = static_cast<long long>(double(freeBytes) * kSamplesPerPage / kPageBytesPerSample / kSampleBytes
                                                * samplePeriod * 0.000001 / 60);
    return Printf(" %lld%% full, %lld min. remaining", percent, minutes);
}

uint32_t RecordTick(uint32_t now, uint32_t recordStart)
{
    // The unsigned subtraction comes first: now 50 after recordStart 0xFFFFFFF0 gives 66 ms, which
    // is 0.66 and rounds to 1.
    return static_cast<uint32_t>(RoundHalfEven((now - recordStart) / 100.0));
}

}  // namespace zkt
