#pragma once
// The configuration tool's main window: it owns the program's one controller and the recording
// buffer, creates the transport the settings name, shows the logger's live values and hands the
// recording to the viewer.
//
// Ecu1Form.cpp builds the window and holds its creation, closing, menus and actions;
// Ecu1FormLive.cpp the live display; Ecu1FormRecord.cpp the recording and the hand-over;
// Ecu1FormWindows.cpp opens the secondary windows.

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "DataLogDynArray.h"
#include "ECUClasses.h"
#include "EcuCommThread.h"
#include "ProportionalLayout.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QRadioButton;
class QToolButton;

namespace zkt {

class TViewerLinkBlock;
class TShape;
class TOwnerDrawStatusBar;

// What the window takes from its surroundings; tests replace it.
struct TEcu1Options {
    std::string LinkBlockName;  // empty: the user's viewer link block
    TTickSource TickCount = SteadyTickCount;
    QString ViewerProgram;      // empty: ZKTView in the tool's own folder
};

class TfrmEcu1 : public QMainWindow, public IControllerListener {
    Q_OBJECT

public:
    explicit TfrmEcu1(TEcu1Options options = {});
    ~TfrmEcu1() override;

    // The listener operation: flag 2 runs the live-values branch, flag 1 the connection branch.
    void ControllerChanged(TController& sender, uint8_t flags) override;
    uint8_t GetTravelUnit() const;
    uint8_t GetSpeedUnit() const;
    uint32_t GetViewerWindow();

    TController* Controller() const { return controller_.get(); }
    const TDataLogDynArray* RecordBuffer() const { return recordBuffer_.get(); }

    // How long the hand-over waits for a viewer it started, in milliseconds, and how long it
    // sleeps between looks.
    static constexpr uint32_t kViewerWaitMs = 10000;
    static constexpr int kViewerLookMs = 10;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Building the window.
    void CreateComponents();
    QWidget* CreateTools();
    QWidget* CreateRunState();
    QWidget* CreateDataLog();
    void CreateSuspension(QWidget* parent);
    void CreateSpeed(QWidget* parent);
    void CreateAccel(QWidget* parent);
    void CreateMisc(QWidget* parent);
    void CreateActions();
    void CreateMenus();

    // Creation and close.
    void FormCreate();
    void FormClose();
    void RestorePlacement();
    void RestoreUnits();
    QString AskPort(const QString& current);
    void CreateTransport(const std::string& port);

    // Actions.
    void actConfigClick();
    void IOTests1Click();
    void actEcuInfoExecute();
    void actLoggedDataExecute();
    void actFirmwareUpdateExecute();
    void actSelectCommExecute();
    void actAutoConnectExecute();
    void actOnLineExecute();
    void mnuExitClick();
    void AboutKovant1Click();
    void panRunStateResize();

    // The secondary windows, filled in by their own modules.
    void ShowConfigDialog();
    void ShowMonitor();
    void ShowLogDownload();
    void ShowFirmwareUpdate();

    // Live display.
    void LiveValuesChanged();
    void ConnectionChanged();
    void ShowConnectButton();
    void ShowLoggerMemory();
    void ShowLoggingState();
    void rbTpsClick();
    void rbTravelmmClick();
    void StatusBar1Click();

    // Recording and hand-over.
    void CreateLinkBlock();
    void CloseLinkBlock();
    void btnRecordClick();
    void btnClearLogClick();
    void RecordLiveSample();
    void btnShowRecordedClick();
    void SendControllerDefinition();
    void StartViewer();
    // The viewer program: ZKTView in the tool's own folder unless the options name another.
    QString ViewerProgram() const;

    TEcu1Options Options;
    std::unique_ptr<TController> controller_;
    std::unique_ptr<TDataLogDynArray> recordBuffer_;
    bool Recording = false;
    uint32_t RecordStart = 0;    // tick count (ms) at which the recording's time base starts
    uint32_t ViewerHandle = 0;   // the viewer's endpoint id as last read from the link block
    std::unique_ptr<TViewerLinkBlock> LinkView;  // nullptr when it could not be made
    std::array<QLabel*, 5> StateLabels{};
    int DesignFontHeight = 0;    // pixels
    bool DisplayReady = false;   // the live display has run once
    bool Closed = false;         // FormClose has run
    TProportionalLayout Layout;

    // Components.
    QWidget* panTools = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* btnOnLine = nullptr;
    QWidget* panRunState = nullptr;
    QLabel* Image1 = nullptr;
    QGroupBox* gbSuspension = nullptr;
    QGroupBox* gbSpeed = nullptr;
    QGroupBox* gbAccel = nullptr;
    QGroupBox* gbMisc = nullptr;
    QLabel* lblRearTravel = nullptr;
    QLabel* lblFrontTravel = nullptr;
    QProgressBar* pgRearTravel = nullptr;
    QProgressBar* pgFrontTravel = nullptr;
    QLabel* lblRearTravelPercent = nullptr;
    QLabel* lblFrontTravelPercent = nullptr;
    QRadioButton* rbTravelmm = nullptr;
    QRadioButton* rbTravelcm = nullptr;
    QRadioButton* rbTravelInches = nullptr;
    QLabel* lblFrontSpeed = nullptr;
    QLabel* lblRearSpeed = nullptr;
    QRadioButton* rbKmh = nullptr;
    QRadioButton* rbMih = nullptr;
    QRadioButton* rbTps = nullptr;
    QLabel* lblVerticalAccel = nullptr;
    QLabel* lblFrontAccel = nullptr;
    QLabel* lblLateralAccel = nullptr;
    QProgressBar* pgBattery = nullptr;
    QLabel* lblBattery = nullptr;
    QLabel* lblLoggerStopped = nullptr;
    QLabel* lblLoggerPrePostLogging = nullptr;
    QLabel* lblLoggerLogging = nullptr;
    QLabel* lblLoggerFull = nullptr;
    QLabel* lblLoggerPointer = nullptr;
    QLabel* lblLogger = nullptr;
    QLabel* lblFlashAddr = nullptr;
    QWidget* panDataLog = nullptr;
    TShape* shpRun = nullptr;
    QToolButton* btnShowRecorded = nullptr;
    QToolButton* btnClearLog = nullptr;
    QToolButton* btnRecord = nullptr;
    TOwnerDrawStatusBar* StatusBar1 = nullptr;

    QAction* actConfig = nullptr;
    QAction* actEcuInfo = nullptr;
    QAction* actLoggedData = nullptr;
    QAction* actOnLine = nullptr;
    QAction* actFirmwareUpdate = nullptr;
    QAction* actSelectComm = nullptr;
    QAction* actAutoConnect = nullptr;
    QAction* IOTests1 = nullptr;
};

}  // namespace zkt
