/*
 * Builds the viewer tests' shared logs: two riding runs joined into one sample list, and a file
 * that wraps samples, configuration stream and run notes in a fixed block order.
 */
#include "ViewerTestLogs.h"

namespace zkt::test {

std::vector<TLogSample> TwoRuns()
{
    std::vector<TLogSample> samples = RidingSamples(1000, 6000, 20);
    const std::vector<TLogSample> second = RidingSamples(1000 + 6000 + 1000, 6000, 25);
    samples.insert(samples.end(), second.begin(), second.end());
    return samples;
}

TBytes ToolFile(const std::vector<TLogSample>& samples, const std::vector<TNote>& notes, double downloadTime)
{
    return TBytes()
        .U16(10)
        .U16(0)
        .Raw(LogDataBlock(2, samples, downloadTime))
        .Raw(Model7ConfigStream())
        .Raw(RunNotesBlock(0xFFFFFFFF, 0, notes));
}

}  // namespace zkt::test
