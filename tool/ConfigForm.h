#pragma once
// The hardware configuration dialog: the user edits the logger's configuration record and
// logging set-up in physical terms and watches the travel sensors and accelerations live; OK
// after a change writes both records into the controller in one update bracket, whose end burns
// them into the logger.

#include <QDialog>

#include <array>
#include <cstdint>

#include "ConfigValues.h"
#include "ECUClasses.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace zkt {

class TRadioGroupBox;

class TfrmConfig : public QDialog, public IControllerListener {
public:
    explicit TfrmConfig(QWidget* parent = nullptr);

    // Shows the dialog modally for the controller; true when the user confirmed a change with OK
    // and both records were applied. A failed burn at the end goes on to the caller.
    bool Execute(TController& controller);
    void LoadFromController(TController& controller);
    // EConfigRange, with nothing applied, when a field of the logging set-up cannot hold its value.
    void SaveToController(TController& controller);
    // Flag 1 reloads the controls (unsaved edits are lost), flag 2 shows the live readings.
    void ControllerChanged(TController& sender, uint8_t flags) override;

    // What the controls show now.
    TConfigValues ControlValues() const;

private:
    void CreateComponents();
    QWidget* CreateLoggingTab();
    QWidget* CreateWheelsTab();
    QWidget* CreateGSensorsTab();
    void ConnectModified();

    void Modified();
    void btnRecordFrontClick();
    void btnRecordRearClick();
    void btngCalClick(int tag);
    void BitBtn1Click();

    TController* Controller = nullptr;
    bool Loading = false;
    bool DataChanged = false;
    uint16_t CurrentFrontRaw = 0;
    uint16_t CurrentRearRaw = 0;
    uint16_t FrontFullRaw = 0;
    uint16_t RearFullRaw = 0;
    float AccelCal[3][6]{};

    // Components.
    QTabWidget* PageControl1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    TRadioGroupBox* rgWrapAround = nullptr;
    QCheckBox* cbAutoStartStop = nullptr;
    QSpinBox* edStalledTime = nullptr;
    TRadioGroupBox* rgDataRate = nullptr;
    QSpinBox* edFrontTravel = nullptr;
    QSpinBox* edRearTravel = nullptr;
    QLabel* lblFrontOffset = nullptr;
    QLabel* lblRearOffset = nullptr;
    QLabel* lblCurrentFrontPos = nullptr;
    QLabel* lblCurrentRearPos = nullptr;
    QPushButton* btnRecordFront = nullptr;
    QPushButton* btnRecordRear = nullptr;
    QSpinBox* edFrontDiameter = nullptr;
    QSpinBox* edRearDiameter = nullptr;
    QSpinBox* edNFront = nullptr;
    QSpinBox* edNRear = nullptr;
    QLabel* lblXg = nullptr;
    QLabel* lblYg = nullptr;
    QLabel* lblZg = nullptr;
    std::array<QToolButton*, 6> btngCal{};
};

}  // namespace zkt
