#include "SChartUtils.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "SysUtils.h"

namespace zkt {

namespace {

// m * 10^k with the power exact (10^n is exact in a double up to n = 22).
double PowerOfTenTimes(int m, int k) { return k >= 0 ? m * std::pow(10.0, k) : m / std::pow(10.0, -k); }

// The smallest m * 10^k (m one of 1, 2, 5) not below X.
double OneTwoFiveAtLeast(double X)
{
    return FirstOneTwoFiveStep(X, [X](double Step) { return Step >= X; });
}

}  // namespace

double FirstOneTwoFiveStep(double X, const std::function<bool(double)>& Accept)
{
    static constexpr int kMantissas[] = {1, 2, 5};
    for (int k = static_cast<int>(std::trunc(std::log10(X) - 1.5));; ++k) {
        for (int m : kMantissas) {
            const double step = PowerOfTenTimes(m, k);
            if (Accept(step))
                return step;
        }
    }
}

std::string FixedText(double Value, int32_t Decimals)
{
    const int length = std::snprintf(nullptr, 0, "%.*f", static_cast<int>(Decimals), Value);
    std::string s(static_cast<size_t>(length), '\0');
    std::snprintf(s.data(), s.size() + 1, "%.*f", static_cast<int>(Decimals), Value);
    return WithDecimalSeparator(std::move(s));
}

std::string FormatTimeSpan(int32_t Level, double Seconds)
{
    if (!std::isfinite(Seconds))
        return {};
    // A time before the start reads as the span with one leading minus; a time that prints as
    // zero gets none.
    if (Seconds < 0) {
        std::string s = FormatTimeSpan(Level, -Seconds);
        return s.find_first_of("123456789") == std::string::npos ? s : "-" + s;
    }
    double h = std::trunc(Seconds / 3600);
    double mf = (Seconds - h * 3600) / 60;
    const bool hourCarry = mf > 59.9;
    if (hourCarry) {
        h += 1;
        mf = 0;
    }
    double m = std::trunc(mf);
    double sf = hourCarry ? 0.0 : Seconds - h * 3600 - m * 60;
    // Whole seconds and two decimals or more are rounded first, so that padding and the minute
    // carry follow what is printed (69.7 s reads 1m10s, not 1m010s; 59.92 stays 59.92). With one
    // decimal the fixed thresholds already match the printed text.
    const bool fine = Level == 0 || Level >= 2;
    if (fine) {
        const double unit = std::pow(10.0, Level);
        sf = RoundHalfEven(sf * unit) / unit;
    }
    if (fine ? sf >= 60 : sf > 59.9) {
        m += 1;
        sf = 0;
    }

    char buf[64];
    std::string s;
    if (h >= 1) {
        std::snprintf(buf, sizeof buf, "%.0fh", h);
        s = buf;
    }
    if (m > 0 || Level >= -1) {
        if (h >= 1 && m < 10)
            s += '0';
        std::snprintf(buf, sizeof buf, "%.0fm", m);
        s += buf;
    }
    if (Level >= 0) {
        if (fine ? sf < 10 : sf < 9.95)
            s += '0';
        s += FixedText(sf, Level);
        s += 's';
    }
    return s;
}

int32_t DecimalsOf(double Step)
{
    int32_t d = 0;
    for (double scaled = Step; d < 15 && std::fabs(scaled - RoundHalfEven(scaled)) > 1e-9 * scaled; scaled *= 10)
        ++d;
    return d;
}

int32_t NiceStep(int32_t N)
{
    static constexpr int32_t kSteps[] = {1, 2, 5, 10, 20, 30};
    for (int32_t step : kSteps)
        if (N < step)
            return step;
    return 60;
}

double NiceTimeStep(double X)
{
    if (!(X > 0) || !std::isfinite(X))
        return X;
    if (X >= 20 && X <= 60)
        return NiceStep(static_cast<int32_t>(std::trunc(X + 0.1)));
    if (X > 60 && X <= 3600)
        return 60.0 * NiceStep(static_cast<int32_t>(std::trunc(X / 60 + 0.1)));
    if (X < 20)
        return OneTwoFiveAtLeast(X);
    return OneTwoFiveAtLeast(X / 3600) * 3600;
}

}  // namespace zkt
