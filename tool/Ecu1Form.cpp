/*
 * The main window of the tool. Building it creates the actions first, then the menus and tool row
 * that mirror them, then the live-value and recording panels and the status bar, and sizes the
 * window around the live panel's design size. Creation then makes the controller, registers the
 * window as its listener and publishes it through GlobalController, sets up the viewer hand-over,
 * and opens a transport for the saved port, asking for one when none is saved. FormClose tears
 * this down and runs once, whether the window is closed or destroyed. The action handlers open
 * dialogs, switch the port, and switch between automatic and manual connection.
 */
#include "Ecu1Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppErrorBox.h"
#include "ApplicationTitle.h"
#include "CommPause.h"
#include "ECUClassesLink.h"
#include "Ecu1Widgets.h"
#include "EcuInfoForm.h"
#include "KvAbout.h"
#include "KvGlobals.h"
#include "LiveDisplayPanel.h"
#include "Prompter.h"
#include "RecordingPanel.h"
#include "SrvrPorts.h"
#include "ViewerHandOver.h"
#include "ViewerLink.h"
#include "WindowPlacement.h"
#include "rcComm.h"

namespace zkt {

namespace {

// Making a transport failed; the text says why.
class ECommException : public Exception {
public:
    using Exception::Exception;
};

// The live-value panel and the recording tools beside it.
constexpr int kDesignClientWidth = TLiveDisplayPanel::kDesignSize.width() + TRecordingPanel::kWidth;
// Fixed height of the tool row; it is also one term of the window's starting height.
constexpr int kToolsHeight = 38;
constexpr int kFontHeight = 14;
// Read time-out in milliseconds given to every transport that CreateTransport makes.
constexpr int kReadTimeoutMs = 500;

QString ToQ(const std::string& utf8) { return QString::fromStdString(utf8); }

QAction* NewAction(QObject* parent, const char* name, const QString& caption)
{
    // The parent owns the action through Qt's object tree, so no caller deletes it.
    auto* action = Named(new QAction(caption, parent), name);
    return action;
}

// A hint "short|long": the short part is the tool tip, the long part the status line's text.
void SetHint(QAction* action, const QString& hint)
{
    // For "Update firmware|Load firmware file in ECU" the tool tip becomes "Update firmware" and
    // the status tip the rest; a hint without a bar fills both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// A menu item of its own name and caption that runs action and follows its enabled, visible
// and checked state.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, QAction* action)
{
    // The item is a separate QAction, so it can carry its own caption while its state comes from
    // the action.
    QAction* item = Named(menu->addAction(caption), name);
    item->setCheckable(action->isCheckable());
    auto follow = [item, action] {
        item->setEnabled(action->isEnabled());
        item->setVisible(action->isVisible());
        item->setChecked(action->isChecked());
        item->setToolTip(action->toolTip());
        item->setStatusTip(action->statusTip());
    };
    // The changed signal only reports later changes, so the item takes the action's current state
    // once here.
    follow();
    QObject::connect(action, &QAction::changed, item, follow);
    // Triggering the action, not copying its handlers, means a checkable action toggles itself;
    // the new checked state then flows back to the item through changed.
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

// The transport for a port name, not yet open, with the tool's read time-out: the USB transport
// for "USB", else the serial port of that name. ECommException when it cannot be made.
ICommChannelPtr CreateTransport(const std::string& port)
{
    // Only the exact name "USB" selects the HID kind; any other name is opened as a COM port of
    // that name.
    ICommChannelPtr channel = CreateCommChannel(port == "USB" ? "HID" : "COM", port, "");
    if (!channel)
        throw ECommException("Cannot create a transport for " + port);
    // A channel can be returned and still carry an error text; a non-empty text counts as failure.
    const std::string error = channel->GetLastError();
    if (!error.empty())
        throw ECommException(error);
    // The time-out is set only on a channel that was made without error.
    channel->SetReadTimeout(kReadTimeoutMs);
    return channel;
}

}  // namespace

// Options must be filled before CreateComponents, because the recording panel takes
// Options.TickCount; FormCreate comes last, because it restores placement and units into the
// widgets just built.
TfrmEcu1::TfrmEcu1(TEcu1Options options) : Options(std::move(options))
{
    setObjectName(QStringLiteral("frmEcu1"));
    CreateComponents();
    FormCreate();
}

TfrmEcu1::~TfrmEcu1()
{
    // Closed is set by FormClose, so a window already closed is not torn down a second time here.
    if (!Closed)
        FormClose();
}

// ---- Building the window ----

void TfrmEcu1::CreateComponents()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // The same pixel height is passed to the live panel, so its text matches the window font.
    font.setPixelSize(kFontHeight);
    setFont(font);
    setMinimumSize(300, 200);

    CreateActions();
    CreateMenus();

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(CreateTools());
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Both panels are made without a parent; adding them to the layout reparents them to client.
    panRunState = new TLiveDisplayPanel(kFontHeight);
    panDataLog = new TRecordingPanel(Options.TickCount);
    // Stretch 1 gives all spare width to the live panel; the recording panel keeps its own width.
    row->addWidget(panRunState, 1);
    row->addWidget(panDataLog);
    column->addLayout(row, 1);
    setCentralWidget(client);
    connect(panRunState, &TLiveDisplayPanel::unitChanged, this, GuardedSlot([this] { UnitChanged(); }));
    connect(panDataLog, &TRecordingPanel::showRecorded, this, GuardedSlot([this] { btnShowRecordedClick(); }));

    StatusBar1 = Named(new TOwnerDrawStatusBar({180, 50}, this), "StatusBar1");
    StatusBar1->setToolTip(QStringLiteral("Click on this bar for information on currently online Ecu"));
    // Starting texts for status panels 0 and 1, shown until something replaces them.
    StatusBar1->SetPanelText(0, QStringLiteral("No communication port defined"));
    StatusBar1->SetPanelText(1, QStringLiteral("No file"));
    connect(StatusBar1, &TOwnerDrawStatusBar::clicked, this, GuardedSlot([this] { StatusBar1Click(); }));
    setStatusBar(StatusBar1);

    // The design client area: the live-value panel at its design size, whatever the menu bar
    // and the status bar take.
    resize(kDesignClientWidth,
           menuBar()->heightForWidth(kDesignClientWidth) + kToolsHeight + panRunState->height() + StatusBar1->height());
}

QWidget* TfrmEcu1::CreateTools()
{
    // Made without a parent; the caller adds it to the column layout, which reparents it.
    panTools = Named(new QWidget, "panTools");
    panTools->setFixedHeight(kToolsHeight);
    auto* row = new QHBoxLayout(panTools);
    row->setContentsMargins(4, 2, 4, 2);
    SpeedButton2 = NewToolButton(panTools, "SpeedButton2");
    SpeedButton2->setDefaultAction(actLoggedData);
    btnOnLine = NewToolButton(panTools, "btnOnLine");
    btnOnLine->setDefaultAction(actOnLine);
    // The button shows "&Connect" rather than the action's caption "Connected".
    btnOnLine->setText(QStringLiteral("&Connect"));
    // A tool button outside a tool bar does not follow its action's visibility by itself.
    btnOnLine->setVisible(actOnLine->isVisible());
    // A change to the action copies the action's text onto its default button again, so the
    // caption is set back here along with the visibility.
    connect(actOnLine, &QAction::changed, btnOnLine, [this] {
        btnOnLine->setVisible(actOnLine->isVisible());
        btnOnLine->setText(QStringLiteral("&Connect"));
    });
    row->addWidget(SpeedButton2);
    // The stretch pushes the connect button to the right end of the row.
    row->addStretch(1);
    row->addWidget(btnOnLine);
    return panTools;
}

void TfrmEcu1::CreateActions()
{
    actConfig = NewAction(this, "actConfig", QStringLiteral("&Configure..."));
    actEcuInfo = NewAction(this, "actEcuInfo", QStringLiteral("Ecu information"));
    actLoggedData = NewAction(this, "actLoggedData", QStringLiteral("Logged data..."));
    actOnLine = NewAction(this, "actOnLine", QStringLiteral("Connected"));
    SetHint(actOnLine, QStringLiteral("Try connecting to Ecu on selected port"));
    // Checkable, so the button and its menu item both show the connection state.
    actOnLine->setCheckable(true);
    // Disabled and hidden at first; actAutoConnectExecute makes it visible again whenever
    // auto-connect is switched off.
    actOnLine->setEnabled(false);
    actOnLine->setVisible(false);
    actFirmwareUpdate = NewAction(this, "actFirmwareUpdate", QStringLiteral("&Firmware update..."));
    SetHint(actFirmwareUpdate, QStringLiteral("Update firmware|Load firmware file in ECU"));
    actSelectComm = NewAction(this, "actSelectComm", QStringLiteral("Select Com port..."));
    actAutoConnect = NewAction(this, "actAutoConnect", QStringLiteral("Auto connect"));
    SetHint(actAutoConnect, QStringLiteral("Automatically detect connected Ecu"));
    actAutoConnect->setCheckable(true);
    IOTests1 = NewAction(this, "IOTests1", QStringLiteral("&I/O Tests"));
    // Until the first connection the connection-bound entries are off.
    for (QAction* action : {actConfig, actEcuInfo, actLoggedData, IOTests1})
        action->setEnabled(false);

    connect(actConfig, &QAction::triggered, this, GuardedSlot([this] { actConfigClick(); }));
    connect(IOTests1, &QAction::triggered, this, GuardedSlot([this] { IOTests1Click(); }));
    connect(actEcuInfo, &QAction::triggered, this, GuardedSlot([this] { actEcuInfoExecute(); }));
    connect(actLoggedData, &QAction::triggered, this, GuardedSlot([this] { actLoggedDataExecute(); }));
    connect(actFirmwareUpdate, &QAction::triggered, this, GuardedSlot([this] { actFirmwareUpdateExecute(); }));
    connect(actSelectComm, &QAction::triggered, this, GuardedSlot([this] { actSelectCommExecute(); }));
    connect(actAutoConnect, &QAction::triggered, this, GuardedSlot([this] { actAutoConnectExecute(); }));
    connect(actOnLine, &QAction::triggered, this, GuardedSlot([this] { actOnLineExecute(); }));
}

void TfrmEcu1::CreateMenus()
{
    QMenuBar* bar = Named(menuBar(), "MainMenu1");
    QMenu* file = Named(bar->addMenu(QStringLiteral("&File")), "File1");
    // Without this, the separator that leads the menu would be dropped because it comes first.
    file->setSeparatorsCollapsible(false);
    file->addSeparator();
    QAction* exit = Named(file->addAction(QStringLiteral("Exit")), "mnuExit");
    connect(exit, &QAction::triggered, this, GuardedSlot([this] { mnuExitClick(); }));

    QMenu* hardware = Named(bar->addMenu(QStringLiteral("&Hardware")), "Ecu1");
    AddItem(hardware, "PhysicalConfiguration1", QStringLiteral("&Configure..."), actConfig);
    // Added as itself rather than through AddItem, so the menu entry shows the action's own
    // caption "&I/O Tests".
    hardware->addAction(IOTests1);
    AddItem(hardware, "Ecuinformation1", QStringLiteral("Hardware information..."), actEcuInfo);
    hardware->addSeparator();
    AddItem(hardware, "mnuLog", QStringLiteral("Logged data..."), actLoggedData);
    hardware->addSeparator();
    // This item follows actOnLine's state, so it is hidden and checked exactly as the connect
    // button is.
    AddItem(hardware, "Connected1", QStringLiteral("Connected"), actOnLine);
    hardware->addSeparator();
    AddItem(hardware, "Firmwareupdate1", QStringLiteral("&Firmware update..."), actFirmwareUpdate);

    QMenu* options = Named(bar->addMenu(QStringLiteral("&Options")), "Options1");
    AddItem(options, "SelectComport1", QStringLiteral("Select Com port..."), actSelectComm);
    options->addSeparator();
    AddItem(options, "Autoconnect1", QStringLiteral("Auto connect"), actAutoConnect);

    QMenu* help = Named(bar->addMenu(QStringLiteral("&Help")), "Help1");
    QAction* about = Named(help->addAction(QStringLiteral("About ZKT...")), "AboutKovant1");
    connect(about, &QAction::triggered, this, GuardedSlot([this] { AboutKovant1Click(); }));
}

// ---- Creation and close ----

void TfrmEcu1::FormCreate()
{
    setWindowTitle(QStringLiteral("ZKT v1.2"));

    // The controller is owned here; GlobalController is a raw pointer to it, valid until FormClose
    // clears it.
    controller_ = std::make_unique<TController>();
    controller_->AddListener(this);
    GlobalController = controller_.get();

    // An empty link block name in the options falls back to the viewer link's default name.
    HandOver = std::make_unique<TViewerHandOver>(
        Options.LinkBlockName.empty() ? TViewerLinkBlock::DefaultName() : Options.LinkBlockName, Options.TickCount,
        ViewerProgram());
    RestoreWindowPlacement(*this, *SettingsIni, "Main");
    panRunState->RestoreUnits();

    // With no saved key the port defaults to "USB"; only an empty saved value asks the user. If
    // the user cancels, the port stays empty and no transport is made.
    std::string port = SettingsIni->ReadString("Comm", "SerialPort", "USB");
    if (port.empty()) {
        port = AskPort(QString()).toStdString();
        if (!port.empty())
            SettingsIni->WriteString("Comm", "SerialPort", port);
    }
    if (!port.empty()) {
        // A failed transport is reported and start-up continues with GlobalComm null, so the link
        // is given no transport.
        try {
            GlobalComm = CreateTransport(port);
        } catch (const std::exception& e) {
            Prompter().Message(this, QMessageBox::Critical, ApplicationTitle(),
                               "Problem setting up communication channel on " + ToQ(port) + ":\r" + ToQ(e.what()));
            GlobalComm = nullptr;
        }
    }
    // The link is activated even without a transport; the last call makes the window handle a
    // connection change once as though the controller had reported it.
    TControllerLink& link = LinkOf(*controller_);
    link.SetComm(GlobalComm);
    link.SetActive(true);
    ControllerChanged(*controller_, cfConnection);
}

QString TfrmEcu1::AskPort(const QString& current)
{
    TfrmSelectComm dialog(this);
    dialog.SelectPort(current);
    // An empty result means the dialog was cancelled; both callers treat it as no choice.
    if (Prompter().ShowModal(dialog) != QDialog::Accepted)
        return QString();
    return dialog.SelectedPort();
}

void TfrmEcu1::closeEvent(QCloseEvent* event)
{
    if (!Closed)
        Guarded([this] { FormClose(); });
    // The close is accepted even when FormClose fails inside Guarded.
    event->accept();
}

void TfrmEcu1::FormClose()
{
    // Set first, so a throw in a later step still keeps the destructor from running FormClose
    // again.
    Closed = true;
    SaveWindowPlacement(*this, *SettingsIni, "Main");
    panRunState->StoreUnits();

    // The window stops listening before the controller it listens to is destroyed.
    controller_->RemoveListener(this);
    controller_.reset();
    // Nothing may reach the controller through the global once it is gone.
    GlobalController = nullptr;
    HandOver.reset();
}

// ---- Actions ----

void TfrmEcu1::actConfigClick() { ShowConfigDialog(); }

void TfrmEcu1::IOTests1Click() { ShowMonitor(); }

void TfrmEcu1::actEcuInfoExecute()
{
    // Does nothing while the controller reports no connection.
    if (!controller_->Connected)
        return;
    TfrmEcuInfo info(this);
    Prompter().ShowModal(info);
}

void TfrmEcu1::actLoggedDataExecute() { ShowLogDownload(); }

void TfrmEcu1::actFirmwareUpdateExecute()
{
    // The pause object lives for the whole firmware update and ends when ShowFirmwareUpdate
    // returns or throws.
    const TCommPause pause(LinkOf(*GlobalController));
    ShowFirmwareUpdate();
}

void TfrmEcu1::actSelectCommExecute()
{
    // The current port comes from the live transport; with none, the dialog gets an empty
    // selection.
    const QString current = GlobalComm ? ToQ(GlobalComm->GetPortName()) : QString();
    try {
        const QString chosen = AskPort(current);
        if (!chosen.isEmpty()) {
            const std::string port = chosen.toStdString();
            // The choice is saved before the transport is made, so a port that fails to open is
            // still the saved port next time.
            SettingsIni->WriteString("Comm", "SerialPort", port);
            TControllerLink& link = LinkOf(*GlobalController);
            // The old transport is dropped from the global and the link before the new one is
            // made; if making it throws, both stay empty.
            GlobalComm = nullptr;
            link.SetComm(nullptr);
            GlobalComm = CreateTransport(port);
            link.SetComm(GlobalComm);
        }
    } catch (...) {
        ControllerChanged(*controller_, cfConnection);
        throw;
    }
    ControllerChanged(*controller_, cfConnection);
}

void TfrmEcu1::actAutoConnectExecute()
{
    // By the time this runs, trigger has already toggled the checked state. Auto-connect on hides
    // manual connecting and makes the link active; off shows the connect button and makes the link
    // inactive.
    const bool on = actAutoConnect->isChecked();
    actOnLine->setVisible(!on);
    LinkOf(*controller_).SetActive(on);
    ShowConnectButton();
}

void TfrmEcu1::actOnLineExecute()
{
    // A single manual connection attempt through the link, followed by the same button refresh as
    // auto-connect.
    LinkOf(*controller_).Connect();
    ShowConnectButton();
}

void TfrmEcu1::mnuExitClick() { close(); }

void TfrmEcu1::AboutKovant1Click()
{
    TAboutBox box(this);
    Prompter().ShowModal(box);
}

}  // namespace zkt
