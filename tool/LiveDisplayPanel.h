#pragma once
// The main window's live-value panel, panRunState: suspension travel, wheel speeds,
// accelerations, battery, logging state and memory over a background picture, in the travel and
// speed units the user picks. Its controls sit at design positions that stretch with the panel,
// their text with the smaller of the two stretch ratios.

#include <QSize>
#include <QWidget>

#include <array>
#include <cstdint>

#include "ProportionalLayout.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace zkt {

class TController;

class TLiveDisplayPanel : public QWidget {
    Q_OBJECT

public:
    // The panel's size at design: the tool's window is laid out around it.
    static constexpr QSize kDesignSize{560, 200};

    // The panel at its design size; designFontHeight (pixels) is the window's font height, the
    // text height at that size.
    explicit TLiveDisplayPanel(int designFontHeight, QWidget* parent = nullptr);

    // Shows the controller's live values, its logging state and memory use.
    void ShowLiveValues(TController& controller);
    // The live values have been shown once.

    uint8_t GetTravelUnit() const;
    uint8_t GetSpeedUnit() const;
    // The units of the settings' "DisplayUnits" section; a unit not offered keeps the design
    // choice (cm and km/h).
    void RestoreUnits();
    void StoreUnits() const;

signals:
    // The user picked another unit after the live values had been shown: they show again at once.
    void unitChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateSuspension();
    void CreateSpeed();
    void CreateAccel();
    void CreateMisc();

    void ShowLoggerMemory(const TController& controller);
    void ShowLoggingState(const TController& controller);
    void rbTpsClick();
    void rbTravelmmClick();
    void panRunStateResize();

    int designFontHeight_;  // pixels
    bool displayReady_ = false;
    TProportionalLayout layout_;
    std::array<QLabel*, 5> StateLabels{};  // the logging-state labels by logging state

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
};

}  // namespace zkt
