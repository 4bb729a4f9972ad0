#pragma once
// TfrmViewLog: ZKTView's one main window. A tool bar of two rows, the video area, the channel
// titles beside the strip chart, the sliding data panel and the status bar. The window shows
// what the core computes (TViewLogModel, ComputeRun, the navigation arithmetic); its handlers
// are a few lines each.

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "EventDetection.h"
#include "HistoForm.h"
#include "RunDisplay.h"
#include "VideoArea.h"
#include "VideoSync.h"
#include "ViewLogModel.h"
#include "ViewerLink.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;

namespace zkt {

class TDataPanel;
class TECMStripChart;
class TChannelTitles;

class TfrmViewLog : public QMainWindow {
public:
    // Arguments: the program's command-line arguments after its name. LinkName: the link block
    // that live mode opens (tests use one of their own).
    explicit TfrmViewLog(const QStringList& Arguments = {},
                         const std::string& LinkName = TViewerLinkBlock::DefaultName());
    ~TfrmViewLog() override;

    // Opens a log file (after asking whether unsaved changes are to be kept); errors reach the
    // caller. False when the user cancelled.
    bool OpenLogFile(const QString& FileName);
    void OpenHistoryItem(int Index);
    void ShowRun(int32_t Code);
    void RebuildChannels();
    // Recomputes chart channel Index from its layout entry, with the events of its parameter.
    void RecomputeChannel(int32_t Index, const TEventArray* Events);
    // Asks whether unsaved changes are to be saved; false when the user cancels (or the save
    // failed).
    bool FormCloseQuery();
    // A copy-data message of the tool (controller definition or sample block).
    void WMCopyData(uint32_t dwData, std::span<const uint8_t> Bytes);
    bool LiveMode() const { return LinkView != nullptr; }

    // The log shown and everything the window keeps with it, to read: only the window's own
    // handlers change it.
    const TViewLogModel& Model() const { return Doc; }
    // The range shown last (empty before a run was shown): chart sample i is store sample
    // View().FirstSample + i.
    const TRunView& View() const { return Shown; }
    // The video of the runs: its player, buttons, synchronisation and floating window.
    TVideoArea& Video() const { return *FVideo; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    TViewLogModel Doc;
    TRunView Shown;             // the range shown last; its times and values went to the chart
    bool IgnoreCursor = false;  // the program itself moves the cursor
    int32_t ChartMouseX = 0;    // the last mouse position over the chart

    void CreateActions();
    void CreateToolBar();
    void CreateMainContainer();
    void CreateMenus();
    void ConnectHandlers();
    void RestoreSettings();
    void LayOutNow();
    void OpenLink(const std::string& LinkName);

    void FormClose();
    void ClearDisplay();
    void AfterLoad(bool FirstSession);
    void SetStatusText(const QString& Text);
    void CreateVideoArea();
    std::optional<TShownRuns> ShownRuns() const;
    std::optional<int32_t> CurrentRun() const;

    void actFileOpenExecute();
    void actFileSaveExecute();
    void mnuFileHistoryPopup();
    void CursorMoved();
    void scLogClick();
    bool ArrowKey(bool Left, bool Ctrl);
    void actNextRunExecute();
    void actPreviousRunExecute();
    void actNextSessionExecute();
    void actPreviousSessionExecute();
    void actAllRunsExecute();
    void actGotoMainExecute();
    void EventChosen(double Seconds);

    // The histogram, export, notes and analysis settings windows (ViewLogForms.cpp).
    void ConnectFormHandlers();
    void actConfigExecute();
    void actShowNotesExecute();
    void mnuFrontTravelHistoClick();
    void mnuRearTravelHistoClick();
    void ShowTravelHistogram(std::unique_ptr<TfrmHistogram>& Form, uint8_t Param);
    bool HasView() const;
    int32_t CursorIndex() const;

    // Actions.
    QAction* actFileOpen = nullptr;
    QAction* actFileSave = nullptr;
    QAction* actConfig = nullptr;
    QAction* actNextRun = nullptr;
    QAction* actPreviousRun = nullptr;
    QAction* actAllRuns = nullptr;
    QAction* actPreviousSession = nullptr;
    QAction* actNextSession = nullptr;
    QAction* actGotoMain = nullptr;
    QAction* actShowNotes = nullptr;
    QAction* actViewData = nullptr;
    QAction* actHideData = nullptr;

    // Tool bar.
    QWidget* ToolBar1 = nullptr;
    QToolButton* tbNewChart = nullptr;
    QToolButton* ToolButton13 = nullptr;
    QLabel* lblSessionNb = nullptr;
    QLabel* lblSessionStart = nullptr;
    QLabel* lblRunNb = nullptr;
    QLabel* lblRunStartTime = nullptr;
    QLabel* lblRunLength = nullptr;

    // Menus.
    QMenu* mnuParamSelection = nullptr;
    QMenu* mnuFileHistory = nullptr;
    QMenu* mnuHistograms = nullptr;

    // Main container.
    QWidget* panMainContainer = nullptr;
    QSplitter* Splitter1 = nullptr;
    TECMStripChart* scLog = nullptr;
    TChannelTitles* PaintBox1 = nullptr;

    // Data panel.
    TDataPanel* panData = nullptr;

    // The two histogram windows, made on first use.
    std::unique_ptr<TfrmHistogram> FrontHistogram;
    std::unique_ptr<TfrmHistogram> RearHistogram;

    // Channel menu and data panel (ViewLogChannels.cpp).
    void CreateChannelHandlers();
    void mnuParamSelectionPopup();
    void ParamSelectionClick(int32_t Tag, std::optional<uint8_t> Unit);
    void tbNewChartClick();
    int32_t ChannelUnderPopupPoint() const;
    void ToolBar1DblClick();
    void StatusBar1MouseDown(Qt::MouseButton Button);
    bool PopupFromChart = false;              // the parameter menu was last opened by a right-click on the chart
    QPoint PopupPoint;                        // where it opened, in screen coordinates
    std::optional<QPoint> PendingPopupPoint;  // set just before the program opens the menu itself

    // Live mode: the link block while the window publishes its endpoint in it.
    std::unique_ptr<TViewerLinkBlock> LinkView;
    std::unique_ptr<TViewerEndpoint> Endpoint;

    // Declared last, so it goes first, while everything of the window it uses still exists.
    std::unique_ptr<TVideoArea> FVideo;
};

}  // namespace zkt
