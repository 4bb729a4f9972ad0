// TfrmViewLog: the parameter menu with which the user edits the chart's channels, the event
// lists' double-click, the hidden tuning input and the status bar's right-click. The layout and
// the chart change together, so channel i always shows layout entry i.

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "AppErrorBox.h"
#include "ChannelMenu.h"
#include "ChannelTitles.h"
#include "ECMSChart.h"
#include "EventHook.h"
#include "ExportForm.h"
#include "Prompter.h"
#include "RunChart.h"
#include "ViewLogForm.h"

namespace zkt {

void TfrmViewLog::CreateChannelHandlers()
{
    // Every item of the parameter menu, the unit items of its sub-menus included, acts through
    // ParamSelectionClick.
    for (QAction* item : mnuParamSelection->actions()) {
        const int32_t tag = item->data().toInt();
        if (QMenu* units = item->menu()) {
            for (QAction* unit : units->actions()) {
                const auto code = static_cast<uint8_t>(unit->data().toInt());
                connect(unit, &QAction::triggered, this,
                        GuardedSlot([this, tag, code] { ParamSelectionClick(tag, code); }));
            }
            continue;
        }
        connect(item, &QAction::triggered, this, GuardedSlot([this, tag] { ParamSelectionClick(tag, std::nullopt); }));
    }
    connect(mnuParamSelection, &QMenu::aboutToShow, this, GuardedSlot([this] { mnuParamSelectionPopup(); }));
    // A right-click on the chart opens the menu there, over a channel.
    new TEventHook(scLog, QEvent::ContextMenu, [this](QEvent* e) {
        PopupFromChart = true;
        PendingPopupPoint = static_cast<QContextMenuEvent*>(e)->globalPos();
        return false;
    });
    connect(tbNewChart->defaultAction(), &QAction::triggered, this, GuardedSlot([this] { tbNewChartClick(); }));

    for (QToolBar* row : ToolBar1->findChildren<QToolBar*>()) {
        new TEventHook(row, QEvent::MouseButtonDblClick, [this](QEvent*) {
            Guarded([this] { ToolBar1DblClick(); });
            return true;
        });
    }
    new TEventHook(statusBar(), QEvent::MouseButtonPress, [this](QEvent* e) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
        Guarded([&] { StatusBar1MouseDown(button); });
        return false;
    });
}

// Channel i lies under the popup point when the point is strictly inside its rows; -1 for none.
int32_t TfrmViewLog::ChannelUnderPopupPoint() const
{
    const int y = PopupPoint.y() - scLog->mapToGlobal(QPoint(0, 0)).y();
    for (int32_t i = 0; i < scLog->ChannelCount(); ++i) {
        const TRect& r = scLog->Channels(i)->Rect();
        if (r.Top < y && y < r.Bottom)
            return i;
    }
    return -1;
}

void TfrmViewLog::mnuParamSelectionPopup()
{
    // The drop-down arrow of tbNewChart opens the menu for the tool bar; the program itself (a
    // right-click on the chart, a click on tbNewChart) names the point first.
    if (PendingPopupPoint) {
        PopupPoint = *PendingPopupPoint;
        PendingPopupPoint.reset();
    } else {
        PopupFromChart = false;
        PopupPoint = QCursor::pos();
    }
    const QList<QAction*> items = mnuParamSelection->actions();
    const TChannelCommands commands =
        ChannelCommandsFor(PopupFromChart ? ChannelUnderPopupPoint() : -1, scLog->ChannelCount());
    const bool enabled[] = {commands.Remove, commands.MoveUp, commands.MoveDown, commands.Export};
    for (int k = 0; k < 4; ++k) {
        items[k]->setVisible(PopupFromChart);
        items[k]->setEnabled(enabled[k]);
    }
    for (qsizetype k = 4; k < items.size(); ++k)
        items[k]->setEnabled(Doc.Controller.ParamDefined(static_cast<uint8_t>(items[k]->data().toInt())));
}

void TfrmViewLog::ParamSelectionClick(int32_t Tag, std::optional<uint8_t> Unit)
{
    const int32_t ch = PopupFromChart ? ChannelUnderPopupPoint() : -1;
    const TChannelEdit edit = PlanChannelEdit(Tag, Unit, ch, static_cast<int32_t>(Doc.ChartLayout.size()));
    if (edit.Kind == TChannelEditKind::Export && Doc.Store)
        TfrmExport::Execute(*Doc.Store, *scLog, Shown.FirstSample, edit.Index, QString::fromStdString(Doc.Folder()));
    if (edit.Kind == TChannelEditKind::None || edit.Kind == TChannelEditKind::Export)
        return;
    {
        const TChartUpdate update(*scLog);
        ApplyToLayout(Doc.ChartLayout, edit);
        switch (edit.Kind) {
        case TChannelEditKind::Remove: scLog->DeleteChannel(edit.Index); break;
        case TChannelEditKind::Move: scLog->MoveChannel(edit.Index, edit.Target); break;
        case TChannelEditKind::Append: scLog->AddChannel(); [[fallthrough]];
        case TChannelEditKind::Replace:
            SetUpChannel(*scLog->Channels(edit.Index), edit.Item);
            RecomputeChannel(edit.Index, EventsOfParam(Shown.Events, edit.Item.Param));
            break;
        default: break;
        }
    }
    PaintBox1->update();
    actFileSave->setEnabled(true);
}

// The menu opens below the button, for the chart when a right-click on the chart opened it last.
void TfrmViewLog::tbNewChartClick()
{
    const QPoint corner = tbNewChart->mapToGlobal(QPoint(0, tbNewChart->height()));
    PendingPopupPoint = corner;
    mnuParamSelection->popup(corner);
}

// A tuning of the decoder's limit on wheel-speed rises; nothing on the screen shows it.
void TfrmViewLog::ToolBar1DblClick()
{
    const std::optional<QString> text = Prompter().InputText(this, "Debug", "Max km/h/s", "");
    ApplyTuningInput(Doc.Controller, Utf8ToCp1252(text.value_or("").toStdString()));
}

// A right-click reads the video's size again and lays the video area out anew.
void TfrmViewLog::StatusBar1MouseDown(Qt::MouseButton Button)
{
    if (Button != Qt::RightButton)
        return;
    FVideo->ReadVideoSize();
}

}  // namespace zkt
