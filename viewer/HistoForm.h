#pragma once
// TfrmHistogram: how suspension travel is spread over the samples the chart shows, as a stepped
// area chart of the share (or count) of samples per band of travel, with the average, the most
// populated band, the number of samples and where the span lies in the log. The window keeps
// the values it counts, not the store: it stays sound when another log is opened behind it.

#include <QMainWindow>

#include <cstdint>
#include <vector>

#include "DataLogClasses.h"
#include "ECUClasses.h"

class QAction;
class QCheckBox;
class QLabel;
class QRadioButton;
class QStatusBar;
class QToolBar;
class QChartView;
class QAreaSeries;
class QValueAxis;

namespace zkt {

class TfrmHistogram : public QMainWindow {
public:
    // MainWindow: the window that actMainWindow brings to the front.
    explicit TfrmHistogram(QWidget* MainWindow);

    // Reads the values of Param in UnitCode from store samples FirstSample .. EndSample - 1,
    // fills the window and shows it.
    void ShowHistogram(TController& Controller, const TDataLogStore& Store, uint8_t Param, uint8_t UnitCode,
                       int32_t FirstSample, int32_t EndSample);
    // Counts the kept values again with the current band width and choices.
    void ComputeHistogram();

    // The status bar's text: the open log file.
    void SetFileName(const QString& Name) { FileName = Name; }
    // % travel per band: 1, 2, 5 or 10; 0 until the first ShowHistogram.
    double BinWidth() const { return FBinWidth; }
    // The first store sample counted.
    int32_t FirstSample() const { return FFirstSample; }

private:
    void actMainWindowExecute();
    void actSmootherExecute();
    void actCoarserExecute();
    void rbProbabilityClick();
    void cbDiscardFirstClick();
    void CreateChart();
    void CreatePanel();
    void CreateToolBar();
    // A new band width, counted at once; nothing happens at either end of the series.
    void SetBinWidth(double Width);

    QWidget* MainWindow;
    QValueAxis* AxisX = nullptr;
    QValueAxis* AxisY = nullptr;
    std::vector<float> Values;

    uint8_t Param = 0;
    uint8_t UnitCode = 0;
    int32_t FFirstSample = 0;
    int32_t EndSample = 0;
    double FBinWidth = 0;
    bool Loading = false;  // the discard box is being set from the settings
    QString FileName;

    QChartView* Chart1 = nullptr;
    QAreaSeries* Series1 = nullptr;
    QRadioButton* rbProbability = nullptr;
    QRadioButton* rbCount = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* lblSession = nullptr;
    QLabel* lblRun = nullptr;
    QLabel* lblStart = nullptr;
    QLabel* lblStop = nullptr;
    QLabel* lblNbData = nullptr;
    QLabel* lblAverage = nullptr;
    QLabel* lblMedian = nullptr;
    QCheckBox* cbDiscardFirst = nullptr;
    QAction* actMainWindow = nullptr;
    QAction* actSmoother = nullptr;
    QAction* actCoarser = nullptr;  // the span's values, read once by ShowHistogram
};

}  // namespace zkt
