/*
 * Shows a histogram window for one parameter over a sample range. ShowHistogram reads the values
 * from the store once into Values, restores the discard option from the settings and calls
 * ComputeHistogram. ComputeHistogram rebuilds the area series, the Y range and the statistics
 * labels from Values, the bin width, the discard option and the probability or count choice. The
 * toolbar actions, the radio buttons and the check box each recompute from the cached Values. The
 * check box also writes its state to the settings.
 */
#include "HistoForm.h"

#include <QAction>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

#include "AppErrorBox.h"
#include "Histogram.h"
#include "KvGlobals.h"
#include "Named.h"
#include "ViewLogText.h"

namespace zkt {

namespace {

// Settings section and key that keep the discard option across program runs.
constexpr const char* kSection = "Histograms";
constexpr const char* kDiscardKey = "DiscardFirstSlot";

QLabel* PanelLabel(QWidget* parent, const char* name, bool bold = false)
{
    auto* label = Named(new QLabel(parent), name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// The toolbar shows actions as text only, so the tooltip carries the longer hint.
QAction* TextAction(QWidget* owner, const char* name, const QString& caption, const QString& hint)
{
    auto* action = Named(new QAction(caption, owner), name);
    action->setToolTip(hint);
    return action;
}

}  // namespace

// The main window is kept only so that actMainWindow can bring it forward.
TfrmHistogram::TfrmHistogram(QWidget* MainWindow) : MainWindow(MainWindow)
{
    setObjectName("frmHistogram");
    setWindowTitle("Histogram");
    CreateToolBar();
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(4, 4, 4, 4);
    CreateChart();
    auto* chartSide = new QWidget(central);
    auto* chartColumn = new QVBoxLayout(chartSide);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QHBoxLayout();
    choice->addWidget(rbProbability);
    choice->addWidget(rbCount);
    choice->addStretch();
    chartColumn->addLayout(choice);
    // The chart takes all spare height and its side takes all spare width, so the panel keeps its
    // natural size.
    chartColumn->addWidget(Chart1, 1);
    row->addWidget(chartSide, 1);
    CreatePanel();
    row->addWidget(Panel1);
    setCentralWidget(central);

    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    setStatusBar(StatusBar1);
    resize(780, 480);
}

void TfrmHistogram::CreateToolBar()
{
    ToolBar1 = Named(addToolBar("ToolBar1"), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actMainWindow = TextAction(this, "actMainWindow", "Main Window", "Click here to reach the main window");
    actSmoother = TextAction(this, "actSmoother", "Smoother", "Make the histogram with more finer bins");
    actCoarser = TextAction(this, "actCoarser", "Coarser", "Make the histogram with fewer, coarser bins");
    ToolBar1->addAction(actMainWindow);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actSmoother);
    ToolBar1->addAction(actCoarser);
    connect(actMainWindow, &QAction::triggered, this, GuardedSlot([this] { actMainWindowExecute(); }));
    connect(actSmoother, &QAction::triggered, this, GuardedSlot([this] { actSmootherExecute(); }));
    connect(actCoarser, &QAction::triggered, this, GuardedSlot([this] { actCoarserExecute(); }));
}

void TfrmHistogram::CreateChart()
{
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    // In object-bounding mode 0 and 1 span the chart background's height, so the gradient runs
    // pale at the top to darker at the bottom at any window size.
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, QColor(0xF4, 0xF8, 0xFF));
    background.setColorAt(1, QColor(0xC8, 0xD8, 0xEE));
    chart->setBackgroundBrush(background);

    // With no lower series the area fills from the upper line down to zero, giving solid bars.
    Series1 = Named(new QAreaSeries(new QLineSeries(chart)), "Series1");
    Series1->setPointLabelsVisible(false);
    Series1->setColor(QColor(0x30, 0x70, 0xC0));
    Series1->setPen(Qt::NoPen);  // the area alone, without a line round it
    chart->addSeries(Series1);

    AxisX = new QValueAxis(chart);
    // The X axis stays fixed at 0 to 100 percent travel whatever the data.
    AxisX->setRange(0, 100);
    AxisX->setTickCount(6);  // steps of 20
    AxisX->setLabelFormat("%d");
    AxisX->setTitleText("% travel");
    AxisY = new QValueAxis(chart);
    AxisY->setTitleText("Probability %");
    AxisY->setLabelFormat("%g");
    chart->addAxis(AxisX, Qt::AlignBottom);
    chart->addAxis(AxisY, Qt::AlignLeft);
    Series1->attachAxis(AxisX);
    Series1->attachAxis(AxisY);

    Chart1 = Named(new QChartView(chart), "Chart1");
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setRubberBand(QChartView::NoRubberBand);
    Chart1->setMinimumSize(320, 240);

    rbProbability = Named(new QRadioButton("Probability"), "rbProbability");
    rbProbability->setChecked(true);
    rbCount = Named(new QRadioButton("Count"), "rbCount");
    // Both buttons call one handler, which reads rbProbability's state. They become exclusive once
    // the constructor's layout gives them a common parent.
    for (QRadioButton* button : {rbProbability, rbCount})
        connect(button, &QRadioButton::clicked, this, GuardedSlot([this] { rbProbabilityClick(); }));
}

void TfrmHistogram::CreatePanel()
{
    Panel1 = Named(new QWidget(this), "Panel1");
    auto* column = new QVBoxLayout(Panel1);
    lblSession = PanelLabel(Panel1, "lblSession", true);
    lblRun = PanelLabel(Panel1, "lblRun", true);
    lblStart = PanelLabel(Panel1, "lblStart");
    lblStop = PanelLabel(Panel1, "lblStop");
    lblNbData = PanelLabel(Panel1, "lblNbData");
    lblAverage = PanelLabel(Panel1, "lblAverage");
    lblMedian = PanelLabel(Panel1, "lblMedian");
    cbDiscardFirst = Named(new QCheckBox("Discard samples in first occupied bin", Panel1), "cbDiscardFirst");
    connect(cbDiscardFirst, &QCheckBox::clicked, this, GuardedSlot([this] { cbDiscardFirstClick(); }));

    column->addWidget(lblSession);
    column->addWidget(lblRun);
    column->addSpacing(8);
    auto* times = new QGridLayout();
    times->addWidget(new QLabel("From:", Panel1), 0, 0);
    times->addWidget(lblStart, 0, 1);
    times->addWidget(new QLabel("To:", Panel1), 1, 0);
    times->addWidget(lblStop, 1, 1);
    times->setColumnStretch(1, 1);
    column->addLayout(times);
    column->addSpacing(8);
    column->addWidget(lblNbData);
    column->addWidget(lblAverage);
    column->addWidget(lblMedian);
    column->addStretch();
    column->addWidget(cbDiscardFirst);
}

void TfrmHistogram::ShowHistogram(TController& Controller, const TDataLogStore& Store, uint8_t Param, uint8_t UnitCode,
                                  int32_t FirstSample, int32_t EndSample)
{
    // The width is 0 only before the first show. It starts at 5, and later shows keep the width
    // last chosen.
    if (FBinWidth == 0)
        FBinWidth = 5;
    this->Param = Param;
    this->UnitCode = UnitCode;
    FFirstSample = FirstSample;
    this->EndSample = EndSample;
    // Values are read from the store only here. Bin, axis and discard changes all reuse them.
    Values = HistogramValues(Store, Controller, Param, UnitCode, FirstSample, EndSample);

    Loading = true;
    // Without settings the option starts unchecked. Loading is set while the box is checked from
    // code, and cbDiscardFirstClick returns early while it is set.
    cbDiscardFirst->setChecked(SettingsIni && SettingsIni->ReadBool(kSection, kDiscardKey, false));
    Loading = false;
    ComputeHistogram();

    // at throws for a parameter not in EcuParams.
    setWindowTitle("Histogram - " + FromCp1252(std::string(EcuParams.at(Param).Name)));
    StatusBar1->showMessage(FileName);
    const THistoSpanTexts span = HistogramSpanTexts(Store, FirstSample, EndSample);
    lblSession->setText(LabelText(span.Session));
    lblRun->setText(LabelText(span.Run));
    lblStart->setText(FromCp1252(span.Start));
    lblStop->setText(FromCp1252(span.Stop));
    // Raising and activating bring the window forward even when it is already open behind others.
    show();
    raise();
    activateWindow();
}

void TfrmHistogram::ComputeHistogram()
{
    const THistogram h = zkt::ComputeHistogram(Values, FBinWidth, cbDiscardFirst->isChecked());
    const std::vector<THistoPoint> points = HistogramPoints(h, rbProbability->isChecked());
    // Each band is drawn as a step across its whole width around its centre point.
    QList<QPointF> steps;
    double top = 0;
    for (const THistoPoint& p : points) {
        // Each point becomes two points at its band edges. With width 5, a point at 12.5 with Y 8
        // gives (10, 8) and (15, 8), and neighbouring bands join with vertical steps.
        steps.append({p.X - FBinWidth / 2, p.Y});
        steps.append({p.X + FBinWidth / 2, p.Y});
        top = std::max(top, p.Y);
    }
    Series1->upperSeries()->replace(steps);
    // Leaves 5% headroom above the tallest band. With no positive value the range is 0 to 1, so
    // the axis never collapses. applyNiceNumbers then rounds the ends and the ticks.
    AxisY->setRange(0, top > 0 ? top * 1.05 : 1);
    AxisY->applyNiceNumbers();
    lblAverage->setText(QString::fromStdString(AverageText(h)));
    lblMedian->setText(QString::fromStdString(MedianText(h)));
    lblNbData->setText(QString::fromStdString(DataCountText(h)));
}

void TfrmHistogram::actMainWindowExecute()
{
    MainWindow->show();
    MainWindow->raise();
    MainWindow->activateWindow();
}

void TfrmHistogram::actSmootherExecute() { SetBinWidth(SmootherBinWidth(FBinWidth)); }

void TfrmHistogram::actCoarserExecute() { SetBinWidth(CoarserBinWidth(FBinWidth)); }

void TfrmHistogram::SetBinWidth(double Width)
{
    // When the smoother or coarser step returns the same width, nothing is recomputed.
    if (Width == FBinWidth)
        return;
    FBinWidth = Width;
    ComputeHistogram();
}

void TfrmHistogram::rbProbabilityClick()
{
    // The Y title follows the choice, and the recompute switches the values between probability
    // and count.
    AxisY->setTitleText(rbProbability->isChecked() ? "Probability %" : "Count");
    ComputeHistogram();
}

void TfrmHistogram::cbDiscardFirstClick()
{
    if (Loading)
        return;
    ComputeHistogram();
    // The setting is written only on a user click, so the stored state follows the last click.
    if (SettingsIni)
        SettingsIni->WriteBool(kSection, kDiscardKey, cbDiscardFirst->isChecked());
}

}  // namespace zkt
