/*
 * Holds the program-wide helpers for numbers, dates and text. Rounding and range-checked
 * float-to-integer casts come first. Fixed-point text is built from an 18-digit decimal string.
 * Date-times go through day counts from 1970, shifted to the 1899-12-30 epoch. One table serves
 * the Windows-1252/UTF-8 conversion both ways for bytes 0x80..0x9F. AppendFixed and the separator
 * helpers read DecimalSeparator on each call, so a change affects only text formatted afterwards.
 */
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "SystemCalls.h"

namespace zkt {

// A plain global with no lock; every formatting call reads it.
char DecimalSeparator = '.';

double RoundHalfEven(double x)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even unless changed.
    return std::nearbyint(x);
}

namespace {

template <typename Int>
std::optional<Int> FitInteger(double whole)
{
    // This check is needed because every comparison with NaN is false, so NaN would pass the
    // bounds test below.
    if (!std::isfinite(whole))
        return std::nullopt;
    // The bounds are exact powers of two, so the comparison itself is exact.
    constexpr double lo = -static_cast<double>(uint64_t{1} << (sizeof(Int) * 8 - 1));
    constexpr double hi = -lo;
    // For int32_t, lo is -2147483648 and hi is 2147483648. So -2147483648.0 fits and 2147483648.0
    // does not, matching the type's range exactly.
    if (whole < lo || whole >= hi)
        return std::nullopt;
    return static_cast<Int>(whole);
}

}  // namespace

std::optional<int32_t> TryTrunc32(double x) { return FitInteger<int32_t>(std::trunc(x)); }
// Rounding comes before the range test: 2147483647.4 becomes 2147483647 and fits, while
// 2147483647.6 becomes 2147483648 and fails.
std::optional<int32_t> TryRound32(double x) { return FitInteger<int32_t>(RoundHalfEven(x)); }
std::optional<int64_t> TryRound64(double x) { return FitInteger<int64_t>(RoundHalfEven(x)); }

void AppendFixed(std::string& out, double value, int decimals, int precision)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "INF" : "-INF";
        return;
    }
    // The value's first 18 significant digits d0.d1d2... times 10^exponent, with room for a
    // carry before the first.
    constexpr int kDigits = 18;
    char buf[40];
    const char* end =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, kDigits - 1).ptr;
    std::array<char, kDigits + 1> room;
    char* digits = room.data() + 1;
    digits[0] = buf[0];
    std::copy(buf + 2, buf + 1 + kDigits, digits + 1);
    // The to_chars text is one digit, '.', 17 digits, then 'e' at index 19. So index 20 holds the
    // exponent's sign, and from_chars reads only the unsigned digits after it.
    const char* sign = buf + kDigits + 2;  // after "d.ddd...e"
    int exponent = 0;
    std::from_chars(sign + 1, end, exponent);
    if (*sign == '-')
        exponent = -exponent;

    // Round the digits where the kept ones end; when none is kept, nothing is left.
    int kept = std::min({precision, exponent + 1 + decimals, kDigits});
    // A negative count means the value lies wholly below the last decimal. For example, 0.0006
    // with 2 decimals gives -1, and the text is "0.00".
    if (kept < 0) {
        kept = 0;
    } else if (kept < kDigits && digits[kept] >= '5') {
        int i = kept - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        // A carry past the first digit uses room's spare slot. Example: 9.96 with 1 decimal keeps
        // "99"; both become '0', a '1' is prepended, and exponent becomes 1, giving "10.0".
        if (i >= 0) {
            ++digits[i];
        } else {
            *--digits = '1';
            ++kept;
            ++exponent;
        }
    }
    // Lay the digits out around the decimal point, which follows digit number exponent + 1. Every
    // kept digit lands before the last decimal, so the text shows zero exactly when they all are.
    const int point = exponent + 1;
    auto digitAt = [&](int pos) { return pos >= 0 && pos < kept ? digits[pos] : '0'; };
    // The sign is written only when a shown digit is nonzero, so -0.001 with 2 decimals prints
    // "0.00", not "-0.00".
    if (value < 0 && std::any_of(digits, digits + kept, [](char d) { return d != '0'; }))
        out += '-';
    if (point <= 0)
        out += '0';
    // Integer positions past the kept digits print '0', for example when precision cuts a large
    // value short.
    for (int pos = 0; pos < point; ++pos)
        out += digitAt(pos);
    if (decimals > 0) {
        out += DecimalSeparator;
        for (int j = 0; j < decimals; ++j)
            out += digitAt(point + j);
    }
}

std::string WithDecimalSeparator(std::string text)
{
    std::replace(text.begin(), text.end(), '.', DecimalSeparator);
    return text;
}

void AppendWithDecimalSeparator(std::string& out, std::string_view text)
{
    for (const char c : text)
        out += c == '.' ? DecimalSeparator : c;
}

std::string FormatFixed(double value, int decimals, int precision)
{
    std::string text;
    AppendFixed(text, value, decimals, precision);
    return text;
}

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day ends a year; January and February belong to
    // the year before.
    y -= m <= 2;
    // This is floor division, so negative years fall into the correct 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 Gregorian years. Check: 1970-01-01 gives era 4 and doe
    // 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

constexpr int64_t kUnixEpochDays = 25569;  // 1970-01-01 as days since 1899-12-30

}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const double days = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDays);
    const double fraction = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
    return days + fraction;
}

TDateTimeParts DecodeDateTime(TDateTime t)
{
    // The value is rounded to whole milliseconds first, so a time a hair under a second is not
    // shown as 999 ms. NaN and out-of-range values decode as 1899-12-30 00:00.
    const auto ms = TryRound64(t * 86400000.0).value_or(0);
    int64_t days = ms / 86400000;
    int64_t rest = ms % 86400000;
    // Values before the epoch borrow a day. Example: -0.25 gives ms -21600000, which becomes day
    // -1 with rest 64800000, that is 1899-12-29 18:00.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    // Civil date from days since 1970-01-01.
    const int64_t z = days - kUnixEpochDays + 719468;
    // This is floor division over 400-year eras, mirroring DaysFromCivil.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted in the March-based year before, so they move one year on.
    const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    return {static_cast<int>(y),
            static_cast<int>(m),
            static_cast<int>(d),
            static_cast<int>(rest / 3600000),
            static_cast<int>(rest / 60000 % 60),
            static_cast<int>(rest / 1000 % 60),
            static_cast<int>(rest % 1000)};
}

TDateTime Now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const std::tm local = LocalTime(secs);
    // std::tm has no milliseconds, so they come from the clock's count separately.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, static_cast<int>(ms));
}

namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<char16_t, 32> kHighControls = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Inputs here come from a byte or the 16-bit table, so they never exceed 0xFFFF and three bytes
// always suffice.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t Cp1252CodePoint(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t c = kHighControls[b - 0x80];
        return c ? c : b;  // the five bytes the code page leaves undefined map to the C1 controls
    }
    return b;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        AppendUtf8(out, Cp1252CodePoint(b));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        size_t len = 1;
        // The lead byte sets the sequence length and keeps only its payload bits.
        if (b >= 0xF0) {
            len = 4;
            c = b & 0x07;
        } else if (b >= 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if (b >= 0xC0) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0x80) {
            // A stray continuation byte takes one byte and comes out as '?'.
            c = U'?';  // a stray continuation byte
        }
        // A sequence cut off at the end of the text yields one '?' and ends the conversion.
        if (i + len > utf8.size()) {
            out += '?';
            break;
        }
        for (size_t k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        // ASCII and U+00A0..U+00FF have the same value as their byte.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        // This is the inverse of Cp1252CodePoint. A table entry that matches gives its byte, and a
        // code point 0x80+k whose table slot is 0 maps back to byte 0x80+k. Anything else becomes
        // '?'.
        char mapped = '?';
        for (unsigned k = 0; k < kHighControls.size(); ++k)
            if (kHighControls[k] == c || (kHighControls[k] == 0 && c == 0x80 + k))
                mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

}  // namespace zkt
