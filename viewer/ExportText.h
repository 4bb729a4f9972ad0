#pragma once
// The export window's file: tab-delimited text of the chart's values as shown, built in memory
// and written in one step, so that a failed export never leaves a half-written file behind.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DataLogClasses.h"

namespace zkt {

// The descriptions of the two ranges the export offers, for chart samples 0 .. count - 1 of the
// store from firstSample on, of which first .. last are visible (count >= 1):
// "Session 1/1, run 2/3, 1500 data samples" or "Session 2/3, 4 runs, 9000 data samples", and
// "0m12s to 0m40s, 700 data samples" with run-relative (session-relative) times.
struct TExportRangeTexts {
    std::string CurrentRun;
    std::string CurrentPart;
};
TExportRangeTexts ExportRangeTexts(const TDataLogStore& store, int32_t firstSample, int32_t count, int32_t first,
                                   int32_t last);

// Fixed notation with decimals decimals after rounding to 7 significant digits (halves away
// from zero), the program's decimal separator and no group separators; beyond seven whole
// digits the exponent form "1.234568E7"; "NaN", "INF", "-INF" for values without digits.
// Appended to out.
void AppendExportNumber(std::string& out, double value, int32_t decimals);
std::string ExportNumber(double value, int32_t decimals);

// An item as a line holds it: in double quotes, inner ones doubled, when it contains a control
// character, a blank, a tab or a double quote; otherwise as it stands.
std::string ExportItem(const std::string& item);

struct TExportColumn {
    std::string Caption;            // Windows-1252
    std::span<const float> Values;  // one per chart sample
    int32_t Decimals = 0;
};

// What one export writes: the range's description, "Time (sec)" and the captions, then one line
// per chart sample first .. last (none when last < first): the time with 3 decimals and each
// column's value. Lines end in CR LF, items are joined by tabs.
struct TExportTable {
    std::string FirstLine;      // written as it stands
    std::span<const double> X;  // seconds from the start of the shown run or session
    std::vector<TExportColumn> Columns;
    int32_t First = 0;
    int32_t Last = -1;
};
std::string ExportText(const TExportTable& table);

// Writes the text to path in one step: a failure leaves an existing file as it was.
// Raises EFOpenError or EWriteError.
void WriteExportFile(const std::string& path, const TExportTable& table);

}  // namespace zkt
