#pragma once
// Logs the viewer tests share, written with the log-file builder.

#include <vector>

#include "LogFileBuilder.h"

namespace zkt::test {

// A download time whose first word is 100 or more, as real ones are: a file without a header
// starts with it.
constexpr double kDownloadTime = 46000.123456789;

// Two runs of 12 s at 500 samples per second, one second apart.
std::vector<TLogSample> TwoRuns();

// A file as the tool writes it after a download: version 10 with an empty panel layout, the log
// data block, the model-7 configuration stream and a run notes block with these notes.
TBytes ToolFile(const std::vector<TLogSample>& samples, const std::vector<TNote>& notes = {},
                double downloadTime = kDownloadTime);

}  // namespace zkt::test
