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
class QTextEdit;
class QToolBar;
class QToolButton;

namespace zkt {

class TECMStripChart;
class TChannelTitles;

class TfrmViewLog : public QMainWindow {
public:
    // Arguments: the program's command-line arguments after its name. LinkName: the link block
    // that live mode opens (tests use one of their own).
    explicit TfrmViewLog(const QStringList& Arguments = {},
                         const std::string& LinkName = TViewerLinkBlock::DefaultName());
    ~TfrmViewLog() override;

    // The log shown and everything the window keeps with it.
    TViewLogModel Doc;
    // The range last shown: a run, or -(session + 1) for a whole session; chart sample i is store
    // sample FirstSample + i.
    int32_t RunCode = 0;
    int32_t FirstSample = 0;
    int32_t ShownCount = 0;
    bool IgnoreCursor = false;  // the program itself moves the cursor
    std::vector<float> FrontSpeed, RearSpeed;        // km/h per shown sample
    std::vector<float> FrontVelocity, RearVelocity;  // m/s per shown sample
    TEventArray FrontLocks, RearLocks, FrontBottoms, RearBottoms;
    int32_t ChartMouseX = 0;
    bool DataPanelShown = false;
    int32_t WheelLockBottom = 0;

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
    uint32_t EndpointId() const;

    TECMStripChart* scLog = nullptr;
    // The video of the runs: its player, buttons, synchronisation and floating window.
    TVideoArea& Video() const { return *FVideo; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    void CreateActions();
    void CreateToolBar();
    void CreateMainContainer();
    void CreateDataPanel();
    void CreateMenus();
    void ConnectHandlers();
    void RestoreSettings();
    void LayOutNow();
    void OpenLink(const std::string& LinkName);

    void FormClose();
    void FormResize();
    void PlaceDataPanel();
    int DataPanelLeft(bool Shown) const;
    void ClearDisplay();
    void AfterLoad();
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
    void SlideDataPanel(bool Out);
    void actViewDataExecute();
    void actHideDataExecute();
    void FillEventLists();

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
    TChannelTitles* PaintBox1 = nullptr;

    // Data panel.
    QWidget* panData = nullptr;
    QPushButton* btnTimePos = nullptr;
    QToolButton* btnViewData = nullptr;
    QToolButton* btnHideData = nullptr;
    QGroupBox* gbWheelSpeed = nullptr;
    QGroupBox* gbSuspensionTravel = nullptr;
    QGroupBox* gbAccel = nullptr;
    QGroupBox* gbBottomming = nullptr;
    QGroupBox* gbWheelLock = nullptr;
    QLabel* lblFrontSpeed = nullptr;
    QLabel* lblRearSpeed = nullptr;
    QLabel* lblFrontTravel = nullptr;
    QLabel* lblRearTravel = nullptr;
    QLabel* lblFrontVelocity = nullptr;
    QLabel* lblRearVelocity = nullptr;
    QLabel* lblFrontAccel = nullptr;
    QLabel* lblVerticalAccel = nullptr;
    QLabel* lblLateralAccel = nullptr;
    QLabel* lblDiscardedTriggers = nullptr;
    QLabel* lblFrontBottom = nullptr;
    QLabel* lblRearBottom = nullptr;
    QLabel* lblFrontLock = nullptr;
    QLabel* lblRearLock = nullptr;
    QTextEdit* memoFrontBottom = nullptr;
    QTextEdit* memoRearBottom = nullptr;
    QTextEdit* memoFrontLock = nullptr;
    QTextEdit* memoRearLock = nullptr;

    // The two histogram windows, made on first use.
    std::unique_ptr<TfrmHistogram> FrontHistogram;
    std::unique_ptr<TfrmHistogram> RearHistogram;

    // Channel menu and data panel (ViewLogChannels.cpp).
    void CreateChannelHandlers();
    void mnuParamSelectionPopup();
    void ParamSelectionClick(int32_t Tag, std::optional<uint8_t> Unit);
    void tbNewChartClick();
    int32_t ChannelUnderPopupPoint() const;
    const TEventArray* EventsOfChannel(uint8_t Param) const;
    bool memoDblClick(QTextEdit* Memo, const TEventArray& Events, QPoint Pos);
    void ToolBar1DblClick();
    void StatusBar1MouseDown(Qt::MouseButton Button);
    bool PopupFromChart = false;  // the parameter menu was last opened by a right-click on the chart
    QPoint PopupPoint;            // where it opened, in screen coordinates
    std::optional<QPoint> PendingPopupPoint;  // set just before the program opens the menu itself


    // Live mode: the link block while the window publishes its endpoint in it.
    std::unique_ptr<TViewerLinkBlock> LinkView;
    std::unique_ptr<TViewerEndpoint> Endpoint;

    // Declared last, so it goes first, while everything of the window it uses still exists.
    std::unique_ptr<TVideoArea> FVideo;
};

}  // namespace zkt
