#pragma once
// The computation behind the histogram window: travel values counted in bands of 1, 2, 5 or 10 %
// of travel, and the texts that describe the span they come from. The window keeps the values
// themselves, never the store they were read from, so a log opened or handed over later cannot
// pull them from under it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DataLogClasses.h"
#include "ECUClasses.h"

namespace zkt {

// The values of param in unitCode of store samples first .. end - 1, in order, each sample
// decoded by the controller from a fresh reset. Values that are not numbers (an input without a
// sensor) cannot be placed in a band and are left out.
std::vector<float> HistogramValues(const TDataLogStore& store, TController& controller, uint8_t param, uint8_t unitCode,
                                   int32_t first, int32_t end);

struct THistogram {
    double BinWidth = 5;          // percent of travel
    std::vector<int32_t> Counts;  // values per band; band k covers k*W .. (k+1)*W
    int32_t Total = 0;            // values counted (n)
    int32_t Discarded = 0;        // values of the lowest occupied band left out
    double Sum = 0;               // of all values after the polarity turn, discarded ones included
    bool Positive = true;         // false: the signs were turned, the largest magnitude being negative
    int32_t MostPopulated = 0;    // the first band with the greatest count
};

// Counts values into Round(100 / binWidth) bands. The sign of the first value of greatest
// magnitude decides the polarity; band k = Round((v - W/2) / W), halves to even, values below
// the first band count in it and values beyond the last in the last. With discardFirst the
// lowest occupied band is emptied unless it holds every value.
THistogram ComputeHistogram(std::span<const float> values, double binWidth, bool discardFirst);

struct THistoPoint {
    double X;  // the band's centre, % travel
    double Y;  // share of the kept values in %, or the count
};
// One point per band; the shares are 0 when nothing is kept.
std::vector<THistoPoint> HistogramPoints(const THistogram& h, bool probability);

// "Average: 37%" (Sum / Total), "Median: 45%" (lower edge of the most populated band),
// "1234 data samples" (values kept). Without values the average and median read "-".
std::string AverageText(const THistogram& h);
std::string MedianText(const THistogram& h);
std::string DataCountText(const THistogram& h);

// The band width one step finer (10, 5, 2, 1) or coarser (1, 2, 5, 10); the ends stay.
double SmootherBinWidth(double w);
double CoarserBinWidth(double w);

// Where the span of samples first .. end lies: "Session\r2/3"; "Run \r2/3" within one run or
// "Runs\r4 to 6"; start and stop times within the run, or from the start of the first run.
struct THistoSpanTexts {
    std::string Session;
    std::string Run;
    std::string Start;
    std::string Stop;
};
THistoSpanTexts HistogramSpanTexts(const TDataLogStore& store, int32_t first, int32_t end);

}  // namespace zkt
