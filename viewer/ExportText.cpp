/*
 * Formats and writes the export file. ExportText builds the whole text in memory: the range line,
 * a header of captions, quoted where needed, and then one line per sample with the time and each
 * column's value through AppendExportNumber. WriteExportFile passes its bytes to
 * WriteFileAtomically. ExportRangeTexts composes the two range descriptions that the dialog shows
 * and the file takes as its first line.
 */
#include "ExportText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "LogFile.h"
#include "RunNavigation.h"
#include "SChartUtils.h"

namespace zkt {

namespace {

// Significant digits of every exported number.
constexpr int kPrecision = 7;

// Beyond seven whole digits: the seven significant digits, trailing zeros dropped, then "E" and
// the power of ten ("1.234568E7").
void AppendExponentForm(std::string& out, double value)
{
    std::array<char, 32> buf;
    // Scientific notation with six decimals gives seven significant digits: 12345678 gives
    // "1.234568e+07", and 10000000 gives "1.000000e+07", which is trimmed to "1" and written
    // "1E7".
    const char* end =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, kPrecision - 1).ptr;
    const std::string_view text(buf.data(), static_cast<size_t>(end - buf.data()));
    const size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    while (mantissa.back() == '0')
        mantissa.remove_suffix(1);
    if (mantissa.back() == '.')
        mantissa.remove_suffix(1);
    AppendWithDecimalSeparator(out, mantissa);
    out += 'E';
    const char* digits = text.data() + e + 1;
    int exponent = 0;
    // from_chars accepts a leading '-' but not '+', so a '+' is skipped: "+07" becomes 7 and is
    // written without padding as "E7".
    std::from_chars(*digits == '+' ? digits + 1 : digits, end, exponent);
    out += std::to_string(exponent);
}

}  // namespace

// Worked cut-off: 9999999.4 stays in fixed form, while 9999999.5, which would round to 10000000,
// is written "1E7".
void AppendExportNumber(std::string& out, double value, int32_t decimals)
{
    // Whatever rounds to seven whole digits or more takes the exponent form.
    if (std::fabs(value) >= 9999999.5)
        AppendExponentForm(out, value);
    else
        AppendFixed(out, value, decimals, kPrecision);
}

std::string ExportNumber(double value, int32_t decimals)
{
    std::string s;
    AppendExportNumber(s, value, decimals);
    return s;
}

std::string ExportItem(const std::string& item)
{
    // Quoting is triggered by bytes 1 to 32 (control characters, blank, tab) and by '"'. Bytes
    // above 127, such as Windows-1252 letters, do not trigger it. Example: a "b becomes "a ""b".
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
    // The runs of the first and last chart samples. The session is taken from the first one.
    const int32_t r1 = store.RunOfSample(firstSample);
    const int32_t r2 = store.RunOfSample(firstSample + count - 1);
    const int32_t s = store.SessionOfRun(r1);
    TSessionRecord session;
    store.GetSession(s, session);
    const std::string sessionText =
        "Session " + std::to_string(s + 1) + "/" + std::to_string(ShownSessionCount(store)) + ", ";

    TExportRangeTexts texts;
    // For a single run the run number counts from the session's first run. For several runs the
    // session's whole run count is written.
    const bool oneRun = r1 == r2;
    if (oneRun)
        texts.CurrentRun =
            sessionText + "run " + std::to_string(r1 - session.FirstRun + 1) + "/" + std::to_string(session.RunCount);
    else
        texts.CurrentRun = sessionText + std::to_string(session.RunCount) + " runs";
    texts.CurrentRun += ", " + std::to_string(count) + " data samples";

    auto time = [&](int32_t i) {
        // Times count from the run's start when the range is one run, and from the session's start
        // otherwise; milliseconds become seconds for FormatTimeSpan.
        const int32_t ms = oneRun ? store.SampleMsInRun(firstSample + i) : store.SampleMsInSession(firstSample + i);
        return FormatTimeSpan(0, ms / 1000.0);
    };
    // Worked count: first 120 and last 819 give "700 data samples".
    texts.CurrentPart = time(first) + " to " + time(last) + ", " + std::to_string(last - first + 1) + " data samples";
    return texts;
}

std::string ExportText(const TExportTable& table)
{
    std::string text = table.FirstLine + "\r\n";
    text += ExportItem("Time (sec)");
    for (const TExportColumn& column : table.Columns)
        text += '\t' + ExportItem(column.Caption);
    text += "\r\n";

    // Clamps the range to the shortest of X and the columns. With 1000 times, a column of 800
    // values and Last 999, lines are written for samples 0 to 799.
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
    // The bytes are written exactly as built, with no re-encoding, so captions stay in
    // Windows-1252.
    WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace zkt
