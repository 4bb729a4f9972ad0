// TfrmViewLog's components: created, named and laid out in one place per panel.

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ActionButton.h"
#include "ChannelTitles.h"
#include "DataPanel.h"
#include "ECMSChart.h"
#include "Named.h"
#include "RunDisplay.h"
#include "ViewLogForm.h"
#include "ViewerIcons.h"

namespace zkt {

namespace {

// A label of a fixed width at the end of a tool bar row, so that what follows it keeps its place
// whatever the label shows.
QLabel* RowLabel(QToolBar* Row, const char* Name, int Width, const QString& Text = QString())
{
    auto* label = Named(new QLabel(Text, Row), Name);
    label->setFixedWidth(Width);
    Row->addWidget(label);
    return label;
}

}  // namespace

// Makes every action of the window and gives each an object name, caption, hint and icon. The
// style's standard icons are used where one fits, the viewer's own icons otherwise.
// ConnectHandlers and ConnectFormHandlers connect these pointers later, and CreateToolBar places
// them, so this runs before those.
void TfrmViewLog::CreateActions()
{
    // Where the style has a fitting picture it is used; the others are the viewer's own.
    using SP = QStyle::StandardPixmap;
    actFileOpen = MakeAction(this, "actFileOpen", "&Open...", "Open|Opens an existing file", SP::SP_DialogOpenButton);
    actFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actFileSave = MakeAction(this, "actFileSave", "Save", "Save changes", SP::SP_DialogSaveButton);
    actConfig = MakeAction(this, "actConfig", "Configure...", "Configure analysis parameters", ViewerIcon("configure"));
    actNextRun = MakeAction(this, "actNextRun", "Next run", "Next run", SP::SP_MediaSeekForward);
    actPreviousRun = MakeAction(this, "actPreviousRun", "", "Previous run", SP::SP_MediaSeekBackward);
    actAllRuns = MakeAction(this, "actAllRuns", "Show all runs",
                            "Toggle between single run or all runs from this session", ViewerIcon("allruns"));
    // Checkable so that it stands for session view. The run, session and notes handlers branch on
    // isChecked, and actAllRunsExecute reads the state the click has already set.
    actAllRuns->setCheckable(true);
    actPreviousSession = MakeAction(this, "actPreviousSession", "Previous session", "Display previous session",
                                    SP::SP_MediaSkipBackward);
    actNextSession =
        MakeAction(this, "actNextSession", "Next session", "Display next session", SP::SP_MediaSkipForward);
    actGotoMain = MakeAction(this, "actGotoMain", "Goto main window", "Goto main window", SP::SP_ArrowUp);
    actShowNotes = MakeAction(this, "actShowNotes", "Show notes", "Show notes", ViewerIcon("notes"));
    actViewData = MakeAction(this, "actViewData", "", "Make the data panel always visible", SP::SP_ArrowLeft);
    actHideData = MakeAction(this, "actHideData", "", "Hide the data panel", SP::SP_ArrowRight);

    // Save, all-runs and notes start disabled. Save becomes enabled only through change callbacks,
    // such as the notes form's callback and the video host's Changed.
    actFileSave->setEnabled(false);
    actAllRuns->setEnabled(false);
    actShowNotes->setEnabled(false);
    // These two start hidden; the video area receives actGotoMain and the data panel receives
    // actHideData.
    for (QAction* hidden : {actGotoMain, actHideData})
        hidden->setVisible(false);
    // Added to the window itself so that the Ctrl+O shortcut works wherever the focus is inside
    // it.
    addActions({actFileOpen, actFileSave});
}

// Builds the three drop-down menus. CreateToolBar attaches them to buttons and CreateMainContainer
// gives mnuParamSelection to the chart, so they must exist first.
void TfrmViewLog::CreateMenus()
{
    mnuFileHistory = Named(new QMenu(this), "mnuFileHistory");

    mnuHistograms = Named(new QMenu(this), "mnuHistograms");
    // The object names matter: ConnectFormHandlers looks these two items up with findChild by
    // exactly these strings.
    Named(mnuHistograms->addAction("Front Travel"), "mnuFrontTravelHisto");
    Named(mnuHistograms->addAction("Rear Travel"), "mnuRearTravelHisto");

    // The commands, then one item per listed parameter; a parameter with several units offers
    // them in a sub-menu. Each item's data is its Tag.
    mnuParamSelection = Named(new QMenu(this), "mnuParamSelection");
    // The commands get negative tags, so they can never clash with parameter indices, which start
    // at 1.
    const std::pair<const char*, int> commands[] = {
        {"Remove", -1}, {"Move up", -2}, {"Move down", -3}, {"Export...", -4}};
    for (const auto& [caption, tag] : commands)
        mnuParamSelection->addAction(caption)->setData(tag);
    // Index 0 is skipped, and only parameters whose Listed is exactly 1 get an item.
    for (int p = 1; p < kEcuParamCount; ++p) {
        const TEcuParamDescr& param = EcuParams[p];
        if (param.Listed != 1)
            continue;
        const QString name = QString::fromStdString(Cp1252ToUtf8(param.Name));
        // A parameter with one unit gets a plain item captioned as name plus unit in brackets. One
        // leading space of the unit text is dropped, so " %" reads "(%)"; a unit text that is a
        // lone space stays as it is.
        if (UnitCount(param.Units) == 1) {
            std::string unit(EcuUnits[NthUnit(param.Units, 0)].Text);
            if (unit.size() > 1 && unit[0] == ' ')
                unit.erase(0, 1);
            mnuParamSelection->addAction(name + " (" + QString::fromStdString(Cp1252ToUtf8(unit)) + ")")->setData(p);
            continue;
        }
        // With several units, the submenu's own action carries the parameter index. Each item in
        // it carries the unit's bit position in Units rather than a tag, for example 0 and 2 when
        // bits 0 and 2 are set.
        QMenu* units = mnuParamSelection->addMenu(name);
        units->menuAction()->setData(p);
        for (int u = 0; u < kEcuUnitCount; ++u) {
            if ((param.Units >> u) & 1)
                units->addAction(QString::fromStdString(Cp1252ToUtf8(EcuUnits[u].Text)))->setData(u);
        }
    }
}

// Builds two QToolBar rows stacked in a plain widget. It dereferences FVideo for the video
// actions, so CreateMainContainer (which calls CreateVideoArea) must already have run.
void TfrmViewLog::CreateToolBar()
{
    ToolBar1 = Named(new QWidget(this), "ToolBar1");
    auto* rows = new QVBoxLayout(ToolBar1);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto makeRow = [&](const char* name) {
        auto* row = Named(new QToolBar(ToolBar1), name);
        row->setIconSize(QSize(24, 24));
        row->setToolButtonStyle(Qt::ToolButtonIconOnly);
        rows->addWidget(row);
        return row;
    };
    // MenuButtonPopup: a click on the button runs its action, and the arrow beside it opens the
    // menu.
    auto dropDown = [&](QToolBar* row, const char* name, QAction* action, QMenu* menu) {
        auto* button = Named(new QToolButton(row), name);
        button->setDefaultAction(action);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setIconSize(QSize(24, 24));
        row->addWidget(button);
        return button;
    };

    QToolBar* first = makeRow("ToolBar1Row1");
    dropDown(first, "btnFileOpen", actFileOpen, mnuFileHistory);
    first->addAction(actFileSave);
    first->addAction(actConfig);
    first->addSeparator();
    tbNewChart = dropDown(first, "tbNewChart",
                          MakeAction(this, "actNewChart", "", "Select new graphical parameter", ViewerIcon("newchart")),
                          mnuParamSelection);
    ToolButton13 =
        dropDown(first, "ToolButton13",
                 MakeAction(this, "actHistograms", "", "Show histograms", ViewerIcon("histograms")), mnuHistograms);
    // InstantPopup: any click opens the histogram menu instead of triggering the button's own
    // action.
    ToolButton13->setPopupMode(QToolButton::InstantPopup);
    first->addSeparator();
    first->addAction(FVideo->AttachVideoAction());
    first->addAction(FVideo->ShowVideoAction());
    first->addAction(FVideo->DockVideoAction());
    first->addSeparator();
    first->addAction(actAllRuns);
    // The labels have fixed widths (64, 190, 56, 130, 110 pixels), so the session and notes
    // buttons after them do not shift as texts change.
    lblSessionNb = RowLabel(first, "lblSessionNb", 64, "Session");
    lblSessionNb->setAlignment(Qt::AlignCenter);
    first->addAction(actPreviousSession);
    first->addAction(actNextSession);
    lblSessionStart = RowLabel(first, "lblSessionStart", 190);

    QToolBar* second = makeRow("ToolBar1Row2");
    second->addAction(actPreviousRun);
    second->addAction(actNextRun);
    lblRunNb = RowLabel(second, "lblRunNb", 56);
    lblRunNb->setAlignment(Qt::AlignCenter);
    lblRunStartTime = RowLabel(second, "lblRunStartTime", 130);
    lblRunLength = RowLabel(second, "lblRunLength", 110);
    second->addAction(actShowNotes);
    // Above the main container, which is built first: the tool bar shows the video area's actions.
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, ToolBar1);
}

// Builds the nesting: the client area holds a page column with a body row, and in that row sits
// panMainContainer with stretch 1, beside which the data panel docks. Inside the container, a
// vertical splitter holds the titles-and-chart row and the video area. It also creates the status
// bar.
void TfrmViewLog::CreateMainContainer()
{
    auto* central = Named(new QWidget(this), "ClientArea");
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    page->addLayout(body, 1);

    panMainContainer = Named(new QWidget(central), "panMainContainer");
    body->addWidget(panMainContainer, 1);
    auto* container = new QVBoxLayout(panMainContainer);
    container->setContentsMargins(0, 0, 0, 0);

    Splitter1 = Named(new QSplitter(Qt::Vertical, panMainContainer), "Splitter1");
    Splitter1->setHandleWidth(8);
    // Neither splitter pane can be dragged down to nothing.
    Splitter1->setChildrenCollapsible(false);
    container->addWidget(Splitter1);

    auto* chartRow = Named(new QWidget(Splitter1), "panChart");
    auto* row = new QHBoxLayout(chartRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The chart's right-click opens the parameter menu, which therefore has to be built before
    // this point.
    scLog = Named(new TECMStripChart(chartRow), "scLog");
    scLog->SetPopupMenu(mnuParamSelection);
    PaintBox1 = Named(new TChannelTitles(*scLog, Doc.ChartLayout, chartRow), "PaintBox1");
    row->addWidget(PaintBox1);
    // The titles column keeps its own width; the chart takes all remaining width.
    row->addWidget(scLog, 1);
    Splitter1->addWidget(chartRow);
    // Needs Splitter1 and scLog to exist, because both are passed to the video area.
    CreateVideoArea();
    // The splitter's second pane, after the chart row, takes the extra height when the window
    // grows.
    Splitter1->setStretchFactor(1, 1);

    // The data panel docks into the row beside the container.
    panData = new TDataPanel(*actViewData, *actHideData, *panMainContainer, *body);
    // CreateToolBar later inserts the tool bar at position 0 of this page layout, through
    // centralWidget().
    setCentralWidget(central);

    auto* status = Named(new QStatusBar(this), "StatusBar1");
    status->setSizeGripEnabled(true);
    setStatusBar(status);
}

// The video area above the chart; it asks the window what is shown and tells it of changes to save.
void TfrmViewLog::CreateVideoArea()
{
    // The host callbacks capture this and run later, whenever the video area needs the shown runs,
    // the current run, or has changed something that should be saved.
    TVideoArea::THost host;
    host.ShownRuns = [this] { return ShownRuns(); };
    host.CurrentRun = [this] { return CurrentRun(); };
    // Enables Save in the same way the notes form's callback does.
    host.Changed = [this] { actFileSave->setEnabled(true); };
    FVideo = std::make_unique<TVideoArea>(*this, *Splitter1, *actGotoMain, Doc, *scLog, std::move(host));
}

}  // namespace zkt
