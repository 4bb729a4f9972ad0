// TfrmViewLog: start-up, settings, closing, opening and saving files, the live hand-over and the
// run display. Navigation and the cursor are in ViewLogNavigation.cpp, the components in
// ViewLogLayout.cpp.

#include "ViewLogForm.h"
#include "ViewLogText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

#include "AnalysisSettings.h"
#include "AppErrorBox.h"
#include "ChannelTitles.h"
#include "DataPanel.h"
#include "DateTimeText.h"
#include "ECMSChart.h"
#include "KvGlobals.h"
#include "NotesForm.h"
#include "Prompter.h"
#include "RunChart.h"
#include "RunDisplay.h"
#include "RunNavigation.h"
#include "WindowPlacement.h"
#include "mplayer_lib.h"

namespace zkt {

namespace {

const QString kCaption = "ZKTView 1.2";
constexpr QSize kFormSize(1120, 760);
constexpr uint32_t kDefinitionMessage = 27190;
constexpr uint32_t kSampleBlockMessage = 31316;
}  // namespace

TfrmViewLog::TfrmViewLog(const QStringList& Arguments, const std::string& LinkName)
{
    setObjectName("frmViewLog");
    setWindowTitle(kCaption);
    CreateActions();
    CreateMenus();
    CreateMainContainer();
    CreateToolBar();
    ConnectHandlers();
    ConnectFormHandlers();
    RestoreSettings();
    LayOutNow();

    // The chart's one cursor, with its zoom buttons.
    scLog->AddCursor();
    scLog->Cursors(0).ShowButtons(true);
    scLog->Cursors(0).OnChange = [this](TStripCursor&) { Guarded([this] { CursorMoved(); }); };

    // Only the first argument counts: the live switch, or a log file. A failure is shown and
    // the window comes up all the same.
    if (Arguments.isEmpty())
        return;
    Guarded([&] {
        if (Arguments[0] == "-ls")
            OpenLink(LinkName);
        else
            OpenLogFile(Arguments[0]);
    });
}

TfrmViewLog::~TfrmViewLog()
{
    FVideo.reset();
    if (LinkView)
        LinkView->SetViewerWindow(0);
}

// Lays the hidden window out at its size now, as the chart needs its plot width when a file named
// on the command line is shown before the window is: every layout is activated and every widget
// gets the resize event it would get when shown, parents first.
void TfrmViewLog::LayOutNow()
{
    const QList<QWidget*> widgets = QList<QWidget*>{this} + findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
            QResizeEvent resize(w->size(), QSize());
            QApplication::sendEvent(w, &resize);
            w->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
        if (w->layout())
            w->layout()->activate();
    }
    panData->Place();
}

void TfrmViewLog::RestoreSettings()
{
    TMemIniFile& ini = *SettingsIni;
    resize(kFormSize);
    RestoreWindowPlacement(*this, ini, "Main");
    FVideo->RestoreSettings(ini);
    if (ini.ReadBool("Main", "DataPanel", false))
        actViewData->trigger();

    std::vector<std::string> history;
    for (int k = 0; k < static_cast<int>(kHistorySize); ++k)
        history.push_back(ini.ReadString("History", std::to_string(k), ""));
    Doc.RestoreHistory(history);

    Doc.AnalysisConfig = ReadAnalysisConfig(ini);
}

// Live mode: the tool finds this window's endpoint in the link block.
void TfrmViewLog::OpenLink(const std::string& LinkName)
{
    // A block whose tool has ended, or an endpoint nobody can reach, would make the window say
    // it is live while no recording can come: the viewer runs without the link then.
    constexpr const char* kChannelError = "Error creating communication channel";
    std::unique_ptr<TViewerLinkBlock> block = TViewerLinkBlock::Open(LinkName);
    if (!block || !EndpointAlive(block->ToolWindow()))
        throw Exception(kChannelError);
    // An error of a message goes on to the endpoint, which answers the tool before it shows the
    // error, so the tool does not wait for the user.
    auto endpoint = std::make_unique<TViewerEndpoint>(
        [this](uint32_t dwData, std::span<const uint8_t> bytes) {
            WMCopyData(dwData, bytes);
            return 0u;
        },
        [this] { actGotoMainExecute(); });
    if (!endpoint->IsListening())
        throw Exception(kChannelError);
    Endpoint = std::move(endpoint);
    LinkView = std::move(block);
    setWindowTitle(kCaption + " - Live");
    SetStatusText("");
    LinkView->SetViewerWindow(Endpoint->Id());
}

bool TfrmViewLog::FormCloseQuery()
{
    if (!actFileSave->isEnabled())
        return true;
    const auto answer =
        Prompter().Message(this, QMessageBox::Question, kCaption,
                           "Your display parameters have changed.  Save the new parameters in data file?",
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return Guarded([this] { actFileSaveExecute(); });
    return true;
}

void TfrmViewLog::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TfrmViewLog::FormClose()
{
    if (LinkView) {
        LinkView->SetViewerWindow(0);
        LinkView.reset();
    }
    Endpoint.reset();
    // A start in progress gives up here: it would show the player's window after the close, and a
    // window shown then keeps the program from ending.
    FVideo->StopPlayer();
    TMemIniFile& ini = *SettingsIni;
    SaveWindowPlacement(*this, ini, "Main");
    ini.WriteBool("Main", "DataPanel", panData->Docked());
    FVideo->SaveSettings(ini);
    if (Doc.HistoryChanged) {
        for (size_t k = 0; k < kHistorySize; ++k)
            ini.WriteString("History", std::to_string(k), k < Doc.History.size() ? Doc.History[k] : "");
    }
}

// The status bar holds the open file's path: the status tips of the buttons and menus the
// pointer passes over must not replace it.
bool TfrmViewLog::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(e);
}

void TfrmViewLog::SetStatusText(const QString& Text) { statusBar()->showMessage(Text); }

void TfrmViewLog::actFileOpenExecute()
{
    const std::optional<QString> name = Prompter().OpenFileName(this, "Open", QString::fromStdString(Doc.Folder()),
                                                                "Log files (*.ZKTog);;All files (*)", "ZKTog");
    if (name)
        OpenLogFile(*name);
}

bool TfrmViewLog::OpenLogFile(const QString& FileName)
{
    TfrmNotes::CloseNotesOf(Doc.Store.get());
    if (!FormCloseQuery())
        return false;
    const std::string path = FileName.toStdString();
    try {
        Doc.OpenLogFile(path);
    } catch (const std::exception& e) {
        // A file that could not be opened leaves everything, the video as it plays too, and its
        // message names it. A damaged one leaves no log, and with it no video or layout: the
        // window shows what it showed at start. Its message is given the file's name.
        if (Doc.Store)
            throw;
        FVideo->NewLog(false);
        Doc.ChartLayout.clear();
        Doc.PanelLayout.clear();
        RebuildChannels();
        ClearDisplay();
        throw Exception("Cannot read file \"" + path + "\". " + e.what());
    }
    setWindowTitle(kCaption + " - " + QFileInfo(FileName).fileName());
    const QString shown = QString::fromStdString(Doc.FileName);
    const int32_t discarded = Doc.Store->DiscardedSamples;
    SetStatusText(discarded > 0 ? QString("%1 (%2 samples discarded)").arg(shown).arg(discarded) : shown);
    actFileSave->setEnabled(false);
    FVideo->NewLog(Doc.HasRunVideos);
    AfterLoad(actAllRuns->isChecked());
    return true;
}

void TfrmViewLog::OpenHistoryItem(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(Doc.History.size()))
        return;
    const std::string path = Doc.History[static_cast<size_t>(Index)];
    OpenLogFile(QString::fromStdString(path));
    Doc.TouchHistory(path);
}

// What follows every load: the layouts' channels, then the first session or the first run.
void TfrmViewLog::AfterLoad(bool FirstSession)
{
    RebuildChannels();
    const TDataLogStore& store = *Doc.Store;
    actAllRuns->setEnabled(store.RunCount() >= 2);
    actShowNotes->setEnabled(store.RunCount() >= 1);  // notes belong to a run
    if (store.RunCount() >= 1) {
        ShowRun(FirstSession && actAllRuns->isEnabled() ? -1 : 0);
        return;
    }
    ClearDisplay();
    actNextRun->setEnabled(false);
    actPreviousRun->setEnabled(false);
}

void TfrmViewLog::actFileSaveExecute()
{
    // The header's video name is the file the player holds now.
    Doc.SaveLogFile(Utf8ToCp1252(FVideo->Player().MediaAddr().toStdString()));
    actFileSave->setEnabled(false);
}

void TfrmViewLog::mnuFileHistoryPopup()
{
    mnuFileHistory->clear();
    const QFontMetrics metrics(font());
    int n = 1;
    for (size_t i = 0; i < Doc.History.size(); ++i) {
        const std::string& path = Doc.History[i];
        if (path.empty() || path == Doc.FileName)
            continue;
        const std::string shortName = ShortenPath(
            path, [&](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); }, 250);
        QAction* item = mnuFileHistory->addAction(QString("&%1 %2").arg(n++).arg(QString::fromStdString(shortName)));
        item->setData(static_cast<int>(i));
        connect(item, &QAction::triggered, this, [this, i] { Guarded([&] { OpenHistoryItem(static_cast<int>(i)); }); });
    }
}

void TfrmViewLog::WMCopyData(uint32_t dwData, std::span<const uint8_t> Bytes)
{
    if (dwData == kDefinitionMessage) {
        // The channels follow a defaulted layout before the definition is read, so that they
        // match it also when the definition is refused.
        if (Doc.ChartLayout.empty()) {
            Doc.ChartLayout = DefaultChartLayout();
            RebuildChannels();
        }
        Doc.LoadDefinition(Bytes);
        return;
    }
    if (dwData != kSampleBlockMessage)
        return;
    TfrmNotes::CloseNotesOf(Doc.Store.get());
    if (!Doc.LoadSampleBlock(Bytes))
        return;
    // The recording belongs to no file: nothing may be saved over the file opened before.
    setWindowTitle(kCaption + " - Live");
    SetStatusText("");
    actFileSave->setEnabled(false);
    FVideo->NewLog(false);
    // A hand-over always starts at its first run, whatever the all-runs switch shows.
    AfterLoad(false);
}

void TfrmViewLog::RebuildChannels()
{
    zkt::RebuildChannels(*scLog, Doc.ChartLayout);
    PaintBox1->update();
}

void TfrmViewLog::RecomputeChannel(int32_t Index, const TEventArray* Events)
{
    if (!Doc.Store || Index < 0 || Index >= scLog->ChannelCount())
        return;
    const TDisplayItem& item = Doc.ChartLayout[static_cast<size_t>(Index)];
    ShowChannelValues(*scLog, Index,
                      ComputeChannel(*Doc.Store, Doc.Controller, item, Shown.FirstSample, scLog->XCount()), item,
                      Events);
}

// Nothing shown: an empty chart with the layout's channels, empty lists and labels.
void TfrmViewLog::ClearDisplay()
{
    IgnoreCursor = true;
    scLog->Cursors(0).SetIndex(-1);
    IgnoreCursor = false;
    {
        TChartUpdate update(*scLog);
        scLog->SetXData({});
        for (int32_t c = 0; c < scLog->ChannelCount(); ++c)
            scLog->Channels(c)->SetHighlights({});
    }
    Shown = TRunView();
    panData->Clear();
    for (QLabel* label : {lblSessionNb, lblSessionStart, lblRunNb, lblRunStartTime, lblRunLength})
        label->clear();
    lblSessionNb->setText("Session");
    if (!Doc.Store) {
        setWindowTitle(LiveMode() ? kCaption + " - Live" : kCaption);
        SetStatusText("");
        actFileSave->setEnabled(false);
        actShowNotes->setEnabled(false);
        actAllRuns->setEnabled(false);
    }
    for (QAction* action : {actNextRun, actPreviousRun, actNextSession, actPreviousSession})
        action->setEnabled(false);
    FVideo->UpdateVideoActions();
}

void TfrmViewLog::ShowRun(int32_t Code)
{
    IgnoreCursor = true;
    scLog->Cursors(0).SetIndex(-1);
    IgnoreCursor = false;
    const TDataLogStore& store = *Doc.Store;
    {
        TChartUpdate update(*scLog);
        // The new range is computed in the memory of the one shown so far.
        try {
            ShowRangeInChart(*scLog, store, Doc.Controller, Doc.ChartLayout, Doc.AnalysisConfig, Code, Shown);
        } catch (...) {
            // Nothing half-shown stays: the display is empty, as before a log was shown.
            ClearDisplay();
            throw;
        }
    }
    scLog->Cursors(0).SetIndex(0);

    actPreviousSession->setEnabled(PreviousSessionWithRuns(store, Shown.Session).has_value());
    actNextSession->setEnabled(NextSessionWithRuns(store, Shown.Session).has_value());
    const TDateTime start = store.SessionStartTime(Shown.Session);
    lblSessionStart->setText("  Session start\n  " + (start == 0 ? QString("Unknown") : DateTimeText(start)));
    panData->ShowRange(Shown);
    lblSessionNb->setText(LabelText(SessionNumberText(store, Shown.Session)));
    if (Doc.HasRunVideos)
        FVideo->LoadVideoForRun();
}

}  // namespace zkt
