// TfrmViewLog: the way to the histogram windows, the run notes pop-up and the analysis settings
// dialog.

#include "ViewLogForm.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolBar>

#include <algorithm>
#include <functional>

#include "AnalysisSettings.h"
#include "AppErrorBox.h"
#include "ConfigureForm.h"
#include "ECMSChart.h"
#include "KvGlobals.h"
#include "NotesForm.h"
#include "StripChannel.h"

namespace zkt {

namespace {

// Resting the mouse on the notes button opens the pop-up in place of the tool tip, while the
// action is enabled.
class TNotesHint : public QObject {
public:
    TNotesHint(QObject* parent, QAction& action, std::function<void()> show)
        : QObject(parent), Action(action), Show(std::move(show))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip && Action.isEnabled()) {
            Guarded(Show);
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QAction& Action;
    std::function<void()> Show;
};

}  // namespace

void TfrmViewLog::ConnectFormHandlers()
{
    connect(actConfig, &QAction::triggered, this, GuardedSlot([this] { actConfigExecute(); }));
    connect(actShowNotes, &QAction::triggered, this, GuardedSlot([this] { actShowNotesExecute(); }));
    for (QToolBar* row : ToolBar1->findChildren<QToolBar*>()) {
        if (QWidget* button = row->widgetForAction(actShowNotes))
            button->installEventFilter(new TNotesHint(button, *actShowNotes, [this] { actShowNotesExecute(); }));
    }
    connect(mnuHistograms->findChild<QAction*>("mnuFrontTravelHisto"), &QAction::triggered, this,
            GuardedSlot([this] { mnuFrontTravelHistoClick(); }));
    connect(mnuHistograms->findChild<QAction*>("mnuRearTravelHisto"), &QAction::triggered, this,
            GuardedSlot([this] { mnuRearTravelHistoClick(); }));
}

void TfrmViewLog::actConfigExecute()
{
    if (!TfrmConfigure::Execute(Doc.AnalysisConfig))
        return;
    if (SettingsIni)
        WriteAnalysisConfig(*SettingsIni, Doc.AnalysisConfig);
    if (Doc.Store && Doc.Store->RunCount() >= 1)
        ShowRun(Shown.RunCode);
}

void TfrmViewLog::actShowNotesExecute()
{
    // Only a run of the shown log has a note.
    if (!HasView())
        return;
    TDataLogStore& store = *Doc.Store;
    const int32_t run =
        actAllRuns->isChecked() ? store.RunOfSample(Shown.FirstSample + std::max(CursorIndex(), 0)) : Shown.RunCode;
    if (run < 0 || run >= store.RunCount())
        return;
    store.NotesModified = false;
    TfrmNotes::ShowNotes(
        store, run, [this] { actFileSave->setEnabled(true); }, this);
}

void TfrmViewLog::mnuFrontTravelHistoClick() { ShowTravelHistogram(FrontHistogram, epFrontTravel); }

void TfrmViewLog::mnuRearTravelHistoClick() { ShowTravelHistogram(RearHistogram, epRearTravel); }

void TfrmViewLog::ShowTravelHistogram(std::unique_ptr<TfrmHistogram>& Form, uint8_t Param)
{
    if (!HasView() || scLog->ChannelCount() == 0)
        return;
    if (!Form)
        Form = std::make_unique<TfrmHistogram>(this);
    // The status bar names the log the values come from, also after another one was opened.
    Form->SetFileName(QString::fromStdString(Doc.FileName));
    const int32_t first = Shown.FirstSample + scLog->PixelToIndex(0);
    const int32_t end = Shown.FirstSample + scLog->PixelToIndex(scLog->Channels(0)->Width());
    Form->ShowHistogram(Doc.Controller, *Doc.Store, Param, euTravelPercent, first, end);
}

}  // namespace zkt
