// The main window's live display: gauges, labels, state list and status bar, run by the
// controller's notifications on the user-interface thread.
#include "Ecu1Form.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include <cstdio>

#include "ECUClassesLink.h"
#include "Ecu1Widgets.h"
#include "EcuInfoForm.h"
#include "LiveTexts.h"
#include "Prompter.h"

namespace zkt {

namespace {

QString Text(TController& controller, uint8_t param, uint8_t unitCode)
{
    std::string text;
    controller.ParamText(param, unitCode, text);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

void SetLabelHighlight(QLabel* label, bool on)
{
    label->setAutoFillBackground(on);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, on ? Qt::white : Qt::black);
    label->setPalette(palette);
}

}  // namespace

uint8_t TfrmEcu1::GetTravelUnit() const
{
    if (rbTravelInches->isChecked())
        return euInch;
    return rbTravelmm->isChecked() ? euMm : euCm;
}

uint8_t TfrmEcu1::GetSpeedUnit() const
{
    if (rbTps->isChecked())
        return euTps;
    return rbMih->isChecked() ? euMph : euKmh;
}

void TfrmEcu1::ControllerChanged(TController&, uint8_t flags)
{
    if (!controller_)
        return;
    if (flags & cfLiveValues)
        LiveValuesChanged();
    if (flags & cfConnection)
        ConnectionChanged();
}

void TfrmEcu1::LiveValuesChanged()
{
    TController& c = *controller_;
    shpRun->SetLit(!shpRun->IsLit());

    const uint8_t travelUnit = GetTravelUnit();
    lblFrontTravel->setText(Text(c, epFrontTravel, travelUnit));
    lblRearTravel->setText(Text(c, epRearTravel, travelUnit));
    const float rearPercent = c.ParamValue(epRearTravel, euTravelPercent);
    const float frontPercent = c.ParamValue(epFrontTravel, euTravelPercent);
    pgRearTravel->setValue(TravelGaugePosition(rearPercent));
    pgFrontTravel->setValue(TravelGaugePosition(frontPercent));
    lblFrontTravelPercent->setText(QString::fromStdString(TravelPercentText(frontPercent)));
    lblRearTravelPercent->setText(QString::fromStdString(TravelPercentText(rearPercent)));

    const uint8_t speedUnit = GetSpeedUnit();
    lblFrontSpeed->setText(Text(c, epFrontSpeed, speedUnit));
    lblRearSpeed->setText(Text(c, epRearSpeed, speedUnit));

    lblVerticalAccel->setText(Text(c, epVerticalAccel, euG));
    lblFrontAccel->setText(Text(c, epFrontAccel, euG));
    lblLateralAccel->setText(Text(c, epLateralAccel, euG));

    const int battery = BatteryPercent(c.ParamValue(epBatteryVolt, euTravelPercent));
    pgBattery->setValue(battery);
    lblBattery->setText(QStringLiteral("%1%, %2 remaining")
                            .arg(battery)
                            .arg(QString::fromStdString(FormatBatteryTime(static_cast<float>(battery)))));

    ShowLoggerMemory();
    ShowLoggingState();
    lblFlashAddr->setText(QStringLiteral("%1").arg(c.Live.LogAddress, 8, 16, QLatin1Char('0')).toUpper());
    DisplayReady = true;
    if (Recording)
        RecordLiveSample();
}

void TfrmEcu1::ShowLoggerMemory()
{
    const TController& c = *controller_;
    lblLogger->setText(QString::fromStdString(LoggerMemoryText(c.LogCapacity, c.Live, c.LogSetup.SamplePeriod)));
}

void TfrmEcu1::ShowLoggingState()
{
    const int state = controller_->Live.LoggingState;
    // A state outside the list leaves the pointer where it is.
    if (state < 0 || state >= static_cast<int>(StateLabels.size()))
        return;
    QLabel* label = StateLabels[static_cast<size_t>(state)];
    if (label->y() == lblLoggerPointer->y())
        return;
    for (QLabel* entry : StateLabels)
        SetLabelHighlight(entry, false);
    SetLabelHighlight(label, true);
    lblLoggerPointer->move(lblLoggerPointer->x(), label->y());
}

void TfrmEcu1::ConnectionChanged()
{
    TController& c = *controller_;
    const bool connected = c.Connected;
    for (QAction* action : {IOTests1, actEcuInfo, actLoggedData, actConfig})
        action->setEnabled(connected);
    actFirmwareUpdate->setEnabled(true);
    shpRun->SetLit(connected);
    ShowConnectButton();
    const ICommChannelPtr comm = LinkOf(c).Comm;
    if (connected) {
        StatusBar1->SetPanelText(0, QString::fromStdString(Cp1252ToUtf8(c.IdString) + " on " + comm->GetPortName()));
        StatusBar1->setCursor(Qt::PointingHandCursor);
        return;
    }
    StatusBar1->setCursor(Qt::ArrowCursor);
    if (!comm)
        StatusBar1->SetPanelText(0, QStringLiteral("No communication port defined"));
    else
        StatusBar1->SetPanelText(0, QStringLiteral("No ZKT on ") + QString::fromStdString(comm->GetPortName()));
}

// "Connect" is there to try whenever a transport is attached and no logger is connected; it
// stays down while one is.
void TfrmEcu1::ShowConnectButton()
{
    const bool connected = controller_->Connected;
    actOnLine->setEnabled(LinkOf(*controller_).Comm && !connected);
    actOnLine->setChecked(connected);
}

void TfrmEcu1::rbTpsClick()
{
    if (DisplayReady)
        ControllerChanged(*controller_, cfLiveValues);
}

void TfrmEcu1::rbTravelmmClick()
{
    if (DisplayReady)
        ControllerChanged(*controller_, cfLiveValues);
}

void TfrmEcu1::StatusBar1Click()
{
    actEcuInfoExecute();
}

}  // namespace zkt
