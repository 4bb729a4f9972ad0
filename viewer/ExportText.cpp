#include "ExportText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "LogFile.h"
#include "RunNavigation.h"
#include "SChartUtils.h"

namespace zkt {

namespace {

constexpr int kPrecision = 7;
constexpr int kExactDigits = 17;  // enough to tell every double apart before our own rounding

void AppendDecimal(std::string& out, int64_t value)
{
    std::array<char, 24> buf;
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr;
    out.append(buf.data(), end);
}

void AppendExponentForm(std::string& out, bool negative, const char* digits, int count, int exponent)
{
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (negative)
        out += '-';
    out += digits[0];
    if (count > 1) {
        out += DecimalSeparator;
        out.append(digits + 1, static_cast<size_t>(count - 1));
    }
    out += 'E';
    AppendDecimal(out, exponent - 1);
}

}  // namespace

void AppendExportNumber(std::string& out, double value, int32_t decimals)
{
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    // The value as 17 decimal digits d[0..16] meaning 0.d0d1d2... x 10^exponent.
    std::array<char, 32> buf;
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                      std::chars_format::scientific, kExactDigits - 1);
    std::array<char, kExactDigits + 1> d;
    d[0] = '0';  // room for a carry out of the first digit
    char* digits = d.data() + 1;
    digits[0] = buf[0];
    std::copy(buf.data() + 2, buf.data() + 1 + kExactDigits, digits + 1);
    // "d.dddddddddddddddde+XX": the exponent's sign, then its digits.
    const char* sign = buf.data() + kExactDigits + 2;
    int exponent = 0;
    std::from_chars(sign + 1, result.ptr, exponent);
    exponent = (*sign == '-' ? -exponent : exponent) + 1;
    if (value == 0)
        exponent = 0;

    // Keep what precision and decimals allow, rounding halves away from zero.
    int keep = std::min(kPrecision, exponent + decimals);
    bool zero = keep < 0 || value == 0;
    if (!zero && keep < kExactDigits && digits[std::max(keep, 0)] >= '5') {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            // A carry out of the first digit: the number gains a whole digit.
            --digits;
            digits[0] = '1';
            ++exponent;
            keep = std::min(kPrecision, std::max(keep, 0) + 1);
        }
    } else if (keep <= 0) {
        zero = true;
    }
    if (zero)
        keep = 0;

    if (exponent > kPrecision) {
        AppendExponentForm(out, value < 0, digits, keep, exponent);
        return;
    }
    if (value < 0 && !zero)
        out += '-';
    auto digitAt = [&](int p) { return p >= 0 && p < keep ? digits[p] : '0'; };
    if (exponent <= 0) {
        out += '0';
    } else {
        for (int p = 0; p < exponent; ++p)
            out += digitAt(p);
    }
    if (decimals > 0) {
        out += DecimalSeparator;
        for (int p = exponent; p < exponent + decimals; ++p)
            out += digitAt(p);
    }
}

std::string ExportNumber(double value, int32_t decimals)
{
    std::string s;
    AppendExportNumber(s, value, decimals);
    return s;
}

std::string ExportItem(const std::string& item)
{
    const bool quote = std::any_of(item.begin(), item.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 1 && u <= 32) || c == '"';
    });
    if (!quote)
        return item;
    std::string s = "\"";
    for (char c : item) {
        if (c == '"')
            s += '"';
        s += c;
    }
    return s + '"';
}

TExportRangeTexts ExportRangeTexts(const TDataLogStore& store, int32_t firstSample, int32_t count, int32_t first,
                                   int32_t last)
{
    const int32_t r1 = store.RunOfSample(firstSample);
    const int32_t r2 = store.RunOfSample(firstSample + count - 1);
    const int32_t s = store.SessionOfRun(r1);
    TSessionRecord session;
    store.GetSession(s, session);
    const std::string sessionText =
        "Session " + std::to_string(s + 1) + "/" + std::to_string(ShownSessionCount(store)) + ", ";

    TExportRangeTexts texts;
    const bool oneRun = r1 == r2;
    if (oneRun)
        texts.CurrentRun = sessionText + "run " + std::to_string(r1 - session.FirstRun + 1) + "/" +
                           std::to_string(session.RunCount);
    else
        texts.CurrentRun = sessionText + std::to_string(session.RunCount) + " runs";
    texts.CurrentRun += ", " + std::to_string(count) + " data samples";

    auto time = [&](int32_t i) {
        const int32_t ms = oneRun ? store.SampleMsInRun(firstSample + i) : store.SampleMsInSession(firstSample + i);
        return FormatTimeSpan(0, ms / 1000.0);
    };
    texts.CurrentPart =
        time(first) + " to " + time(last) + ", " + std::to_string(last - first + 1) + " data samples";
    return texts;
}

std::string ExportText(const TExportTable& table)
{
    std::string text = table.FirstLine + "\r\n";
    text += ExportItem("Time (sec)");
    for (const TExportColumn& column : table.Columns)
        text += '\t' + ExportItem(column.Caption);
    text += "\r\n";

    const int32_t first = std::max(table.First, 0);
    size_t count = table.X.size();
    for (const TExportColumn& column : table.Columns)
        count = std::min(count, column.Values.size());
    const int32_t last = std::min(table.Last, static_cast<int32_t>(count) - 1);
    if (last >= first)
        text.reserve(text.size() + static_cast<size_t>(last - first + 1) * (12 + 12 * table.Columns.size()));
    for (int32_t i = first; i <= last; ++i) {
        AppendExportNumber(text, table.X[i], 3);
        for (const TExportColumn& column : table.Columns) {
            text += '\t';
            AppendExportNumber(text, column.Values[i], column.Decimals);
        }
        text += "\r\n";
    }
    return text;
}

void WriteExportFile(const std::string& path, const TExportTable& table)
{
    const std::string text = ExportText(table);
    WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace zkt
