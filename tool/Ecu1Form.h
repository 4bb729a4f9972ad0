#pragma once
// The configuration tool's main window: it owns the program's one controller, creates the
// transport the settings name, shows the logger's live values and hands the recording to the
// viewer.
//
// The window holds the tool bar, the menus and actions, the status bar and the connection; its
// panels hold the rest: the live-value panel (LiveDisplayPanel) and the recording tools
// (RecordingPanel), with the hand-over to the viewer in ViewerHandOver.
// Ecu1Form.cpp builds the window and holds its creation, closing, menus and actions;
// Ecu1FormLive.cpp the controller's notifications; Ecu1FormWindows.cpp opens the secondary windows.

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "DataLogDynArray.h"
#include "ECUClasses.h"
#include "EcuCommThread.h"

class QAction;
class QToolButton;

namespace zkt {

class TLiveDisplayPanel;
class TOwnerDrawStatusBar;
class TRecordingPanel;
class TViewerHandOver;

// What the window takes from its surroundings; tests replace it.
struct TEcu1Options {
    std::string LinkBlockName;  // empty: the user's viewer link block
    TTickSource TickCount = SteadyTickCount;
    QString ViewerProgram;  // empty: ZKTView in the tool's own folder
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
    const TDataLogDynArray* RecordBuffer() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Building the window.
    void CreateComponents();
    QWidget* CreateTools();
    void CreateActions();
    void CreateMenus();

    // Creation and close.
    void FormCreate();
    void FormClose();
    QString AskPort(const QString& current);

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

    // The secondary windows, filled in by their own modules.
    void ShowConfigDialog();
    void ShowMonitor();
    void ShowLogDownload();
    void ShowFirmwareUpdate();

    // The controller's notifications and the window's own.
    void LiveValuesChanged();
    void ConnectionChanged();
    void ShowConnectButton();
    void UnitChanged();
    void StatusBar1Click();
    void btnShowRecordedClick();
    // The viewer program: ZKTView in the tool's own folder unless the options name another.
    QString ViewerProgram() const;

    TEcu1Options Options;
    std::unique_ptr<TController> controller_;
    std::unique_ptr<TViewerHandOver> HandOver;  // the viewer link block lives with it
    bool Closed = false;                        // FormClose has run

    // Components.
    QWidget* panTools = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* btnOnLine = nullptr;
    TLiveDisplayPanel* panRunState = nullptr;
    TRecordingPanel* panDataLog = nullptr;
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
