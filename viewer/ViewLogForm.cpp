// TfrmViewLog: start-up, settings, closing, opening and saving files, the live hand-over and the
// run display. Navigation and the cursor are in ViewLogNavigation.cpp, the components in
// ViewLogLayout.cpp.

#include "ViewLogForm.h"
#include "ViewLogText.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

#include "AppErrorBox.h"
#include "ChannelTitles.h"
#include "ECMSChart.h"
#include "KvGlobals.h"
#include "NotesForm.h"
#include "mplayer_lib.h"
#include "Prompter.h"
#include "RunChart.h"
#include "RunDisplay.h"
#include "RunNavigation.h"
#include "WindowPlacement.h"

namespace zkt {

namespace {

const QString kCaption = "ZKTView 1.2";
constexpr QSize kFormSize(1120, 760);
constexpr uint32_t kDefinitionMessage = 27190;
constexpr uint32_t kSampleBlockMessage = 31316;
// The chart's update bracket, closed also when the work inside fails.
class TChartUpdate {
public:
    explicit TChartUpdate(TECMStripChart& Chart) : Chart(Chart) { Chart.BeginUpdate(); }
    ~TChartUpdate() { Chart.EndUpdate(); }
    TChartUpdate(const TChartUpdate&) = delete;
    TChartUpdate& operator=(const TChartUpdate&) = delete;

private:
    TECMStripChart& Chart;
};

// A date-time as the user's short date and long time.
QString DateTimeText(TDateTime t)
{
    const TDateTimeParts p = DecodeDateTime(t);
    const QDateTime dt(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second));
    const QLocale locale;
    return locale.toString(dt.date(), QLocale::ShortFormat) + " " + locale.toString(dt.time(), QLocale::LongFormat);
}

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
    WheelLockBottom = gbWheelLock->geometry().bottom();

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
    FormResize();
}

void TfrmViewLog::RestoreSettings()
{
    TMemIniFile& ini = *SettingsIni;
    resize(kFormSize);
    RestoreWindowPlacement(*this, ini, "Main");
    FVideo->RestoreSettings(ini);
    if (ini.ReadBool("Main", "DataPanel", false))
        actViewData->trigger();

    for (int k = 0; k < static_cast<int>(kHistorySize); ++k)
        Doc.History.push_back(ini.ReadString("History", std::to_string(k), ""));

    TAnalysisConfig& c = Doc.AnalysisConfig;
    c.FRSpeedFactor = static_cast<float>(ini.ReadFloat("Config", "FRSpeedFactor", 0.6));
    c.MinSpeed = static_cast<float>(ini.ReadFloat("Config", "MinSpeed", 10));
    c.MaxDecel = static_cast<float>(ini.ReadFloat("Config", "MaxDecel", 50));
    c.FrontSoftLimit = static_cast<float>(ini.ReadFloat("Config", "FrontSoftLimit", 0.8));
    c.FrontHardLimit = static_cast<float>(ini.ReadFloat("Config", "FrontHardLimit", 0.9));
    c.RearSoftLimit = static_cast<float>(ini.ReadFloat("Config", "RearSoftLimit", 0.8));
    c.RearHardLimit = static_cast<float>(ini.ReadFloat("Config", "RearHardLimit", 0.9));
    c.InvertedSuspension = ini.ReadBool("Config", "InvertedSuspension", false);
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
    auto endpoint = std::make_unique<TViewerEndpoint>(
        [this](uint32_t dwData, std::span<const uint8_t> bytes) {
            Guarded([&] { WMCopyData(dwData, bytes); });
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

uint32_t TfrmViewLog::EndpointId() const { return Endpoint ? Endpoint->Id() : 0; }

bool TfrmViewLog::FormCloseQuery()
{
    if (!actFileSave->isEnabled())
        return true;
    const auto answer = Prompter().Message(this, QMessageBox::Question, kCaption,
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
    TMemIniFile& ini = *SettingsIni;
    SaveWindowPlacement(*this, ini, "Main");
    ini.WriteBool("Main", "DataPanel", !actViewData->isVisible());
    FVideo->SaveSettings(ini);
    if (Doc.HistoryChanged) {
        for (size_t k = 0; k < kHistorySize; ++k)
            ini.WriteString("History", std::to_string(k), k < Doc.History.size() ? Doc.History[k] : "");
    }
}

void TfrmViewLog::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

// The undocked data panel lies over the right end of the main container: whole when slid out,
// else its left edge only.
void TfrmViewLog::FormResize()
{
    if (!actViewData->isVisible())
        return;
    PlaceDataPanel();
}

void TfrmViewLog::PlaceDataPanel()
{
    panData->setGeometry(DataPanelLeft(DataPanelShown), panMainContainer->y(), panData->width(), panMainContainer->height());
    panData->raise();
}

// Whole when slid out, else only its edge inside the window.
int TfrmViewLog::DataPanelLeft(bool Shown) const
{
    constexpr int kEdge = 6;
    return panMainContainer->parentWidget()->width() - (Shown ? panData->width() : kEdge);
}

void TfrmViewLog::SetStatusText(const QString& Text) { statusBar()->showMessage(Text); }

void TfrmViewLog::actFileOpenExecute()
{
    const std::optional<QString> name = Prompter().OpenFileName(this, "Open", "", "Log files (*.ZKTog);;All files (*)");
    if (name)
        OpenLogFile(*name);
}

bool TfrmViewLog::OpenLogFile(const QString& FileName)
{
    TfrmNotes::CloseNotesOf(Doc.Store.get());
    if (!FormCloseQuery())
        return false;
    FVideo->StopPlayer();
    const std::string path = FileName.toStdString();
    try {
        Doc.OpenLogFile(path);
    } catch (...) {
        // A file that could not be read leaves everything; a damaged one leaves no log, and
        // with it no video.
        if (!Doc.Store) {
            FVideo->NewLog(false);
            ClearDisplay();
        }
        throw;
    }
    setWindowTitle(kCaption + " - " + QFileInfo(FileName).fileName());
    const QString shown = QString::fromStdString(Doc.FileName);
    const int32_t discarded = Doc.Store->DiscardedSamples;
    SetStatusText(discarded > 0 ? QString("%1 (%2 samples discarded)").arg(shown).arg(discarded) : shown);
    actFileSave->setEnabled(false);
    FVideo->NewLog(Doc.HasRunVideos);
    AfterLoad();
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

// What follows every load: the layouts' channels, then the first run or session.
void TfrmViewLog::AfterLoad()
{
    RebuildChannels();
    const TDataLogStore& store = *Doc.Store;
    actAllRuns->setEnabled(store.RunCount() >= 2);
    actShowNotes->setEnabled(store.RunCount() >= 1);  // notes belong to a run
    if (store.RunCount() >= 1) {
        ShowRun(actAllRuns->isChecked() && actAllRuns->isEnabled() ? -1 : 0);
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
    const QString open = statusBar()->currentMessage();
    const QFontMetrics metrics(font());
    int n = 1;
    for (size_t i = 0; i < Doc.History.size(); ++i) {
        const std::string& path = Doc.History[i];
        if (path.empty() || QString::fromStdString(path) == open)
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
    AfterLoad();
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
    const std::vector<float> values = ComputeChannel(*Doc.Store, Doc.Controller, item, FirstSample, scLog->XCount());
    ShowChannelValues(*scLog, Index, values, item, Events);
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
    RunCode = FirstSample = ShownCount = 0;
    FrontSpeed.clear();
    RearSpeed.clear();
    FrontVelocity.clear();
    RearVelocity.clear();
    FrontLocks.clear();
    RearLocks.clear();
    FrontBottoms.clear();
    RearBottoms.clear();
    FillEventLists();
    for (QLabel* label : {lblSessionNb, lblSessionStart, lblRunNb, lblRunStartTime, lblRunLength, lblDiscardedTriggers})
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
    RunCode = Code;
    const TDataLogStore& store = *Doc.Store;
    TRunView view;
    {
        TChartUpdate update(*scLog);
        view = ComputeRun(store, Doc.Controller, Doc.ChartLayout, Doc.AnalysisConfig, Code);
        FirstSample = view.FirstSample;
        ShownCount = view.ShownCount;
        FrontSpeed = std::move(view.FrontSpeed);
        RearSpeed = std::move(view.RearSpeed);
        FrontVelocity = std::move(view.FrontVelocity);
        RearVelocity = std::move(view.RearVelocity);
        ShowRunInChart(*scLog, view, Doc.ChartLayout, Doc.AnalysisConfig);
        FrontLocks = std::move(view.Events.FrontLocks);
        RearLocks = std::move(view.Events.RearLocks);
        FrontBottoms = std::move(view.Events.FrontBottoms);
        RearBottoms = std::move(view.Events.RearBottoms);
    }
    scLog->Cursors(0).SetIndex(0);

    actPreviousSession->setEnabled(PreviousSessionWithRuns(store, view.Session).has_value());
    actNextSession->setEnabled(NextSessionWithRuns(store, view.Session).has_value());
    const TDateTime start = store.SessionStartTime(view.Session);
    lblSessionStart->setText("  Session start\n  " + (start == 0 ? QString("Unknown") : DateTimeText(start)));
    FillEventLists();
    lblSessionNb->setText(LabelText(SessionNumberText(store, view.Session)));
    lblDiscardedTriggers->setText(
        QString("%1 front trig. discarded\n%2 rear trig. discarded").arg(view.FrontDiscarded).arg(view.RearDiscarded));
    if (Doc.HasRunVideos)
        FVideo->LoadVideoForRun();
}

void TfrmViewLog::FillEventLists()
{
    struct TList {
        QTextEdit* Memo;
        QLabel* Label;
        const TEventArray& Events;
        const char* Side;
    };
    const TList lists[] = {{memoFrontLock, lblFrontLock, FrontLocks, "Front"},
                           {memoRearLock, lblRearLock, RearLocks, "Rear"},
                           {memoFrontBottom, lblFrontBottom, FrontBottoms, "Front"},
                           {memoRearBottom, lblRearBottom, RearBottoms, "Rear"}};
    for (const TList& list : lists) {
        // A flagged event's line (wrapped in the style codes 2 3 ... 3 2) shows bold on the
        // highlight colour.
        QStringList html;
        for (const std::string& line : EventMemoLines(list.Events)) {
            const bool flagged = line.size() > 4 && line[0] == '\x02';
            const QString text = FromCp1252(flagged ? line.substr(2, line.size() - 4) : line).toHtmlEscaped();
            html << (flagged ? QString("<b style=\"background-color:%1;color:%2\">%3</b>")
                                   .arg(palette().highlight().color().name(), palette().highlightedText().color().name(), text)
                             : text);
        }
        list.Memo->setHtml(html.join("<br>"));
        list.Label->setText(QString("%1 (%2 times)").arg(list.Side).arg(list.Events.size()));
    }
}

}  // namespace zkt
