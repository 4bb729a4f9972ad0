// TfrmViewLog: the cursor and what follows from it, the keys and clicks that move it, and the
// run and session steps.

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QTime>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>

#include "AppErrorBox.h"
#include "ECMSChart.h"
#include "RunNavigation.h"
#include "ViewLogForm.h"
#include "ViewLogText.h"

namespace zkt {

namespace {

// "%3.1f" with the program's decimal separator.
QString OneDecimal(double v)
{
    QString text = QString::asprintf("%3.1f", v);
    text.replace('.', QChar(DecimalSeparator));
    return text;
}

QString ParamText(TController& controller, uint8_t param, uint8_t unit)
{
    std::string text;
    controller.ParamText(param, unit, text);
    return FromCp1252(text);
}

// The time of day of a date-time in the user's long time format.
QString TimeOfDayText(TDateTime t)
{
    const TDateTimeParts p = DecodeDateTime(t);
    return QLocale().toString(QTime(p.Hour, p.Minute, p.Second), QLocale::LongFormat);
}

}  // namespace

void TfrmViewLog::ConnectHandlers()
{
    auto on = [this](QAction* action, void (TfrmViewLog::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    on(actFileOpen, &TfrmViewLog::actFileOpenExecute);
    on(actFileSave, &TfrmViewLog::actFileSaveExecute);
    on(actNextRun, &TfrmViewLog::actNextRunExecute);
    on(actPreviousRun, &TfrmViewLog::actPreviousRunExecute);
    on(actNextSession, &TfrmViewLog::actNextSessionExecute);
    on(actPreviousSession, &TfrmViewLog::actPreviousSessionExecute);
    on(actAllRuns, &TfrmViewLog::actAllRunsExecute);
    on(actGotoMain, &TfrmViewLog::actGotoMainExecute);
    on(actViewData, &TfrmViewLog::actViewDataExecute);
    on(actHideData, &TfrmViewLog::actHideDataExecute);
    connect(mnuFileHistory, &QMenu::aboutToShow, this, GuardedSlot([this] { mnuFileHistoryPopup(); }));
    scLog->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int) { ChartMouseX = x; };
    scLog->OnClick = [this] { Guarded([this] { scLogClick(); }); };
    btnTimePos->installEventFilter(this);
    panData->installEventFilter(this);
    scLog->installEventFilter(this);
    CreateChannelHandlers();
}

bool TfrmViewLog::HasView() const { return Doc.Store != nullptr && ShownCount > 0 && scLog->XCount() > 0; }

int32_t TfrmViewLog::CursorIndex() const { return scLog->Cursors(0).Index(); }

std::optional<TShownRuns> TfrmViewLog::ShownRuns() const
{
    if (!HasView())
        return std::nullopt;
    return ShownRunsOf(*Doc.Store, RunCode, FirstSample);
}

// The shown run, or in session view the cursor's run.
std::optional<int32_t> TfrmViewLog::CurrentRun() const
{
    const std::optional<TShownRuns> shown = ShownRuns();
    if (!shown)
        return std::nullopt;
    return CurrentVideoRun(*Doc.Store, *shown, FirstSample, CursorIndex());
}

void TfrmViewLog::CursorMoved()
{
    const int32_t c = CursorIndex();
    if (!HasView() || c < 0 || c >= scLog->XCount() || c >= static_cast<int32_t>(FrontSpeed.size()))
        return;
    const TDataLogStore& store = *Doc.Store;
    const int32_t s = FirstSample + c;
    const int32_t run = store.RunOfSample(s);
    if (run >= store.RunCount())
        return;  // between runs' samples outside any run there is no run to name
    TSessionRecord session;
    store.GetSession(store.SessionOfRun(run), session);

    lblRunNb->setText(LabelText(RunNumberText(store, run)));
    actPreviousRun->setEnabled(run > 0);
    actNextRun->setEnabled(run < store.RunCount() - 1);
    const TDateTime start = store.RunStartTime(run);
    const QString startText = start == 0 ? FromCp1252(RunOffsetText(store, run)) : TimeOfDayText(start);
    lblRunStartTime->setText("  Run start time\n  " + startText);
    lblRunLength->setText(LabelText(RunLengthText(store, run)));

    TLogSample sample;
    store.GetSample(s, sample);
    TController& controller = Doc.Controller;
    controller.DecodeSample(sample);
    btnTimePos->setText(FromCp1252(FormatTimeSpan(2, scLog->XValues(c))));
    lblFrontTravel->setText(ParamText(controller, epFrontTravel, euCm) + ", " +
                            ParamText(controller, epFrontTravel, euTravelPercent));
    lblRearTravel->setText(ParamText(controller, epRearTravel, euCm) + ", " +
                           ParamText(controller, epRearTravel, euTravelPercent));
    lblFrontVelocity->setText(OneDecimal(FrontVelocity[c] * 100.0) + " cm/s");
    lblRearVelocity->setText(OneDecimal(RearVelocity[c] * 100.0) + " cm/s");
    lblFrontSpeed->setText(OneDecimal(FrontSpeed[c]) + " km/h");
    lblRearSpeed->setText(OneDecimal(RearSpeed[c]) + " km/h");
    lblFrontAccel->setText(ParamText(controller, epFrontAccel, euG));
    lblVerticalAccel->setText(ParamText(controller, epVerticalAccel, euG));
    lblLateralAccel->setText(ParamText(controller, epLateralAccel, euG));
    if (!IgnoreCursor)
        FVideo->CursorToVideo(run);
}

// The arrow keys step the cursor while the cursor-time button has the focus; the key is used up
// also at either end of the data.
bool TfrmViewLog::eventFilter(QObject* Watched, QEvent* e)
{
    // The undocked data panel slides out when the mouse reaches its edge and back when the
    // mouse enters the chart.
    if (e->type() == QEvent::Enter && (Watched == panData || Watched == scLog))
        SlideDataPanel(Watched == panData);
    if (Watched == btnTimePos && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
            Guarded([&] { ArrowKey(key->key() == Qt::Key_Left, ctrl); });
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, e);
}

bool TfrmViewLog::ArrowKey(bool Left, bool Ctrl)
{
    if (!HasView())
        return false;
    TStripCursor& cursor = scLog->Cursors(0);
    if (const std::optional<int32_t> target = ArrowKeyTarget(cursor.Index(), scLog->XCount(), Left, Ctrl))
        cursor.SetIndex(*target);
    cursor.EnsureVisible(0, 0);
    return true;
}

// A click on the plot puts the cursor at the clicked column; the scales and buttons do nothing.
void TfrmViewLog::scLogClick()
{
    const TRect& plot = scLog->PlotRect();
    if (!HasView() || ChartMouseX < plot.Left || ChartMouseX >= plot.Right)
        return;
    scLog->Cursors(0).SetPixel(ChartMouseX - plot.Left);
}

void TfrmViewLog::actNextRunExecute()
{
    if (!HasView())
        return;
    if (!actAllRuns->isChecked()) {
        if (RunCode + 1 < Doc.Store->RunCount())
            ShowRun(RunCode + 1);
        return;
    }
    // Show as much of the next run as fits, the cursor at its start.
    TStripCursor& cursor = scLog->Cursors(0);
    for (int32_t index : NextRunCursorSteps(*Doc.Store, FirstSample, cursor.Index())) {
        cursor.SetIndex(index);
        cursor.EnsureVisible(0, 0);
    }
}

void TfrmViewLog::actPreviousRunExecute()
{
    if (!HasView())
        return;
    if (!actAllRuns->isChecked()) {
        if (RunCode > 0)
            ShowRun(RunCode - 1);
        return;
    }
    TStripCursor& cursor = scLog->Cursors(0);
    if (const std::optional<int32_t> target = PreviousRunCursor(*Doc.Store, FirstSample, cursor.Index())) {
        cursor.SetIndex(*target);
        cursor.EnsureVisible(0, 0);
    }
}

void TfrmViewLog::actNextSessionExecute()
{
    if (!HasView())
        return;
    if (const std::optional<int32_t> code = NextSessionCode(*Doc.Store, FirstSample, actAllRuns->isChecked()))
        ShowRun(*code);
}

void TfrmViewLog::actPreviousSessionExecute()
{
    if (!HasView())
        return;
    if (const std::optional<int32_t> code = PreviousSessionCode(*Doc.Store, FirstSample, actAllRuns->isChecked()))
        ShowRun(*code);
}

// The action has checked or unchecked itself already.
void TfrmViewLog::actAllRunsExecute()
{
    if (!HasView())
        return;
    ShowRun(AllRunsCode(*Doc.Store, FirstSample, std::max(CursorIndex(), 0), actAllRuns->isChecked()));
}

void TfrmViewLog::SlideDataPanel(bool Out)
{
    if (!actViewData->isVisible() || DataPanelShown == Out)
        return;
    DataPanelShown = Out;
    const int left = DataPanelLeft(Out);
    auto* slide = new QPropertyAnimation(panData, "pos", panData);
    slide->setDuration(500);
    slide->setEndValue(QPoint(left, panData->y()));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// A maximised window stays maximised; only a minimised one is restored, to the state it had.
void TfrmViewLog::actGotoMainExecute()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Docked, the panel takes its place right of the chart; undocked it lies over the chart's right
// end.
void TfrmViewLog::actViewDataExecute()
{
    auto* body = static_cast<QBoxLayout*>(panMainContainer->parentWidget()->layout()->itemAt(1)->layout());
    body->addWidget(panData);
    panData->show();
    actViewData->setVisible(false);
    actHideData->setVisible(true);
}

void TfrmViewLog::actHideDataExecute()
{
    auto* body = static_cast<QBoxLayout*>(panMainContainer->parentWidget()->layout()->itemAt(1)->layout());
    body->removeWidget(panData);
    DataPanelShown = true;
    actViewData->setVisible(true);
    actHideData->setVisible(false);
    PlaceDataPanel();
    SlideDataPanel(false);
}

}  // namespace zkt
