#pragma once
// The input/output test window: the logger's analog inputs and digital inputs, and its outputs
// driven by hand (inactive, active, pulse-width modulated or left to the logger). Its controls
// are built from the device model that the program's controller holds at creation; a change of
// that model closes the window.

#include <QWidget>

#include <cstdint>
#include <vector>

#include "ECUClasses.h"
#include "MonitorLayout.h"

class QGroupBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zkt {

class TRadioGroupBox;

// The controls of one independent PWM channel.
struct TPwmControl {
    QScrollBar* ScrollBar = nullptr;  // duty, 100 % at the top
    QLabel* ValueLabel = nullptr;     // the duty text
    QLabel* NameLabel = nullptr;      // the names of the outputs it drives
};

class TfrmMonitor1 : public QWidget, public IControllerListener {
public:
    // Built for the program's controller (GlobalController), which must exist.
    explicit TfrmMonitor1(QWidget* parent = nullptr);
    ~TfrmMonitor1() override;

    // Flag 4 closes the window when the device model changed; flag 1 shows the connection and
    // sends the modes again; flag 2 shows the analog values.
    void ControllerChanged(TController& sender, uint8_t flags) override;

    int Errors() const { return ErrorCount; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    QWidget* CreateAnalogInputs();
    QWidget* CreatePwmOutputs();
    void FormCreate();
    void CreateAnalogLabels();
    void CreateModeGroups();
    void CreatePwmControls();
    void RestoreSettings();
    void FormClose();

    // Handlers.
    void btnSampleInputClick();
    void GroupBox3Click();
    void panDigInputsClick();
    void rgLS0Click(int output);
    void sbPWM0Change(int channel);
    void btnPausedClick();
    void SendPwm(int output, uint16_t duty);

    // The program's controller.
    TController& Controller() const;

    uint32_t CreatedModel = 0;
    TMonitorLayout Layout;
    std::vector<QLabel*> AnLabels;
    std::vector<TRadioGroupBox*> ModeGroups;
    std::vector<TPwmControl> PwmControls;
    int ErrorCount = 0;     // analog readings above 1023 since creation
    bool Updating = false;  // restoring the duty positions: no command goes out
    bool Closed = false;    // FormClose has run

    // Components.
    QGroupBox* GroupBox3 = nullptr;
    QGridLayout* AnGrid = nullptr;
    QLabel* lblAn0 = nullptr;
    QRadioButton* rbAnInputVolts = nullptr;
    QRadioButton* rbAnInputAbs = nullptr;
    QLabel* lblErrorCount = nullptr;
    QLabel* panDigInputs = nullptr;
    QGroupBox* gbPWM = nullptr;
    QGridLayout* PwmGrid = nullptr;
    QScrollBar* sbPWM0 = nullptr;
    QLabel* lblPWM0 = nullptr;
    QLabel* lblPWMName0 = nullptr;
    QGridLayout* ModeGrid = nullptr;
    TRadioGroupBox* rgLS0 = nullptr;
    TRadioGroupBox* rgHL0 = nullptr;
    QLabel* lblConnected = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnPaused = nullptr;
};

// The one input/output test window; nullptr while none is open.
extern TfrmMonitor1* frmMonitor1;

}  // namespace zkt
