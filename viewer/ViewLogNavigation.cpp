// TfrmViewLog: the cursor and what follows from it, the keys and clicks that move it, and the
// run and session steps.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTime>
#include <QToolButton>

#include "AppErrorBox.h"
#include "DataPanel.h"
#include "DateTimeText.h"
#include "ECMSChart.h"
#include "RunNavigation.h"
#include "ViewLogForm.h"
#include "ViewLogText.h"

namespace zkt {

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
    connect(mnuFileHistory, &QMenu::aboutToShow, this, GuardedSlot([this] { mnuFileHistoryPopup(); }));
    scLog->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int) { ChartMouseX = x; };
    scLog->OnClick = [this] { Guarded([this] { scLogClick(); }); };
    panData->OnArrowKey = [this](bool Left, bool Ctrl) { ArrowKey(Left, Ctrl); };
    panData->OnEventChosen = [this](double Seconds) { EventChosen(Seconds); };
    scLog->installEventFilter(this);
    CreateChannelHandlers();
}

bool TfrmViewLog::HasView() const { return Doc.Store != nullptr && Shown.ShownCount > 0 && scLog->XCount() > 0; }

int32_t TfrmViewLog::CursorIndex() const { return scLog->Cursors(0).Index(); }

std::optional<TShownRuns> TfrmViewLog::ShownRuns() const
{
    if (!HasView())
        return std::nullopt;
    return ShownRunsOf(*Doc.Store, Shown.RunCode, Shown.FirstSample);
}

// The shown run, or in session view the cursor's run.
std::optional<int32_t> TfrmViewLog::CurrentRun() const
{
    const std::optional<TShownRuns> shown = ShownRuns();
    if (!shown)
        return std::nullopt;
    return CurrentVideoRun(*Doc.Store, *shown, Shown.FirstSample, CursorIndex());
}

void TfrmViewLog::CursorMoved()
{
    const int32_t c = CursorIndex();
    if (!HasView() || c < 0 || c >= scLog->XCount() || c >= static_cast<int32_t>(Shown.FrontSpeed.size()))
        return;
    const TDataLogStore& store = *Doc.Store;
    const int32_t s = Shown.FirstSample + c;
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
    panData->ShowCursor(Shown, c, scLog->XValues(c), controller);
    if (!IgnoreCursor)
        FVideo->CursorToVideo(run);
}

// The undocked data panel slides back when the mouse enters the chart.
bool TfrmViewLog::eventFilter(QObject* Watched, QEvent* e)
{
    if (Watched == scLog && e->type() == QEvent::Enter)
        panData->Slide(false);
    return QMainWindow::eventFilter(Watched, e);
}

// The arrow keys step the cursor while the cursor-time button has the focus; the key is used up
// also at either end of the data.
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
        if (Shown.RunCode + 1 < Doc.Store->RunCount())
            ShowRun(Shown.RunCode + 1);
        return;
    }
    // Show as much of the next run as fits, the cursor at its start.
    TStripCursor& cursor = scLog->Cursors(0);
    for (int32_t index : NextRunCursorSteps(*Doc.Store, Shown.FirstSample, cursor.Index())) {
        cursor.SetIndex(index);
        cursor.EnsureVisible(0, 0);
    }
}

void TfrmViewLog::actPreviousRunExecute()
{
    if (!HasView())
        return;
    if (!actAllRuns->isChecked()) {
        if (Shown.RunCode > 0)
            ShowRun(Shown.RunCode - 1);
        return;
    }
    TStripCursor& cursor = scLog->Cursors(0);
    if (const std::optional<int32_t> target = PreviousRunCursor(*Doc.Store, Shown.FirstSample, cursor.Index())) {
        cursor.SetIndex(*target);
        cursor.EnsureVisible(0, 0);
    }
}

void TfrmViewLog::actNextSessionExecute()
{
    if (!HasView())
        return;
    if (const std::optional<int32_t> code = NextSessionCode(*Doc.Store, Shown.FirstSample, actAllRuns->isChecked()))
        ShowRun(*code);
}

void TfrmViewLog::actPreviousSessionExecute()
{
    if (!HasView())
        return;
    if (const std::optional<int32_t> code = PreviousSessionCode(*Doc.Store, Shown.FirstSample, actAllRuns->isChecked()))
        ShowRun(*code);
}

// The action has checked or unchecked itself already.
void TfrmViewLog::actAllRunsExecute()
{
    if (!HasView())
        return;
    ShowRun(AllRunsCode(*Doc.Store, Shown.FirstSample, std::max(CursorIndex(), 0), actAllRuns->isChecked()));
}

// A maximised window stays maximised; only a minimised one is restored, to the state it had.
void TfrmViewLog::actGotoMainExecute()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// An event chosen in the data panel's lists: the cursor goes to its start.
void TfrmViewLog::EventChosen(double Seconds)
{
    if (!HasView())
        return;
    TStripCursor& cursor = scLog->Cursors(0);
    cursor.SetX(Seconds);
    cursor.EnsureVisible(0.2f, 0.2f);
}

}  // namespace zkt
