// The main window's part in the controller's notifications: the live values go to the panels,
// the connection to the menus, the Connect button and the status bar; and the recording goes to
// the viewer.
#include "Ecu1Form.h"

#include <QAction>

#include "ECUClassesLink.h"
#include "Ecu1Widgets.h"
#include "LiveDisplayPanel.h"
#include "RecordingPanel.h"
#include "ViewerHandOver.h"

namespace zkt {

uint8_t TfrmEcu1::GetTravelUnit() const { return panRunState->GetTravelUnit(); }

uint8_t TfrmEcu1::GetSpeedUnit() const { return panRunState->GetSpeedUnit(); }

const TDataLogDynArray* TfrmEcu1::RecordBuffer() const { return &panDataLog->RecordBuffer(); }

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
    panDataLog->Blink();
    panRunState->ShowLiveValues(*controller_);
    panDataLog->RecordLiveSample(*controller_);
}

void TfrmEcu1::ConnectionChanged()
{
    TController& c = *controller_;
    const bool connected = c.Connected;
    for (QAction* action : {IOTests1, actEcuInfo, actLoggedData, actConfig})
        action->setEnabled(connected);
    actFirmwareUpdate->setEnabled(true);
    panDataLog->ShowConnected(connected);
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

// A unit picked after the first live update shows at once, and records one more sample.
void TfrmEcu1::UnitChanged() { ControllerChanged(*controller_, cfLiveValues); }

void TfrmEcu1::StatusBar1Click() { actEcuInfoExecute(); }

uint32_t TfrmEcu1::GetViewerWindow() { return HandOver ? HandOver->GetViewerWindow() : 0; }

void TfrmEcu1::btnShowRecordedClick() { HandOver->Send(*controller_, panDataLog->RecordBuffer().Bytes()); }

}  // namespace zkt
