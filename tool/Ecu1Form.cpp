#include "Ecu1Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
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
#include "Prompter.h"
#include "SrvrPorts.h"
#include "ToolPictures.h"
#include "ViewerLink.h"
#include "rcComm.h"

namespace zkt {

namespace {

// Making a serial transport failed; the text says why.
class ECommException : public Exception {
public:
    using Exception::Exception;
};

constexpr int kDesignClientWidth = 593;
constexpr int kToolsHeight = 38;
constexpr int kDataLogWidth = 33;
constexpr QSize kRunStateDesign(kDesignClientWidth - kDataLogWidth, 200);
constexpr int kFontHeight = 14;
constexpr int kReadTimeoutMs = 500;

QString ToQ(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    auto* label = Named(new QLabel(text, parent), name);
    label->setGeometry(bounds);
    return label;
}

// A label on a white ground with its text centred.
QLabel* NewValueLabel(QWidget* parent, const char* name, const QRect& bounds)
{
    QLabel* label = NewLabel(parent, name, QString(), bounds);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    auto* button = Named(new QRadioButton(text, parent), name);
    button->setGeometry(bounds);
    // The mark scales with the text; the button owns its style, so the style outlives it.
    auto* style = new TFontScaledStyle(kFontHeight);
    style->setParent(button);
    button->setStyle(style);
    return button;
}

// Runs handler whenever one of the buttons becomes the checked one, by the user or by the code.
void OnClick(QObject* context, std::initializer_list<QRadioButton*> buttons, const std::function<void()>& handler)
{
    for (QRadioButton* button : buttons)
        QObject::connect(button, &QRadioButton::toggled, context, GuardedSlot([handler](bool on) {
                             if (on)
                                 handler();
                         }));
}

QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& title, const QRect& bounds)
{
    auto* group = Named(new QGroupBox(title, parent), name);
    group->setGeometry(bounds);
    return group;
}

QProgressBar* NewVerticalBar(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* bar = Named(new QProgressBar(parent), name);
    bar->setOrientation(Qt::Vertical);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(bounds);
    return bar;
}

QAction* NewAction(QObject* parent, const char* name, const QString& caption)
{
    auto* action = Named(new QAction(caption, parent), name);
    return action;
}

// A hint "short|long": the short part is the tool tip, the long part the status line's text.
void SetHint(QAction* action, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// A menu item of its own name and caption that runs action and follows its enabled, visible
// and checked state.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, QAction* action)
{
    QAction* item = Named(menu->addAction(caption), name);
    item->setCheckable(action->isCheckable());
    auto follow = [item, action] {
        item->setEnabled(action->isEnabled());
        item->setVisible(action->isVisible());
        item->setChecked(action->isChecked());
        item->setToolTip(action->toolTip());
        item->setStatusTip(action->statusTip());
    };
    follow();
    QObject::connect(action, &QAction::changed, item, follow);
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

QToolButton* NewToolButton(QWidget* parent, const char* name)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TfrmEcu1::TfrmEcu1(TEcu1Options options) : Options(std::move(options))
{
    setObjectName(QStringLiteral("frmEcu1"));
    CreateComponents();
    FormCreate();
}

TfrmEcu1::~TfrmEcu1()
{
    if (!Closed)
        FormClose();
}

// ---- Building the window ----

void TfrmEcu1::CreateComponents()
{
    QFont font(QStringLiteral("DejaVu Sans"));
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
    row->addWidget(CreateRunState(), 1);
    row->addWidget(CreateDataLog());
    column->addLayout(row, 1);
    setCentralWidget(client);

    StatusBar1 = Named(new TOwnerDrawStatusBar({180, 50}, this), "StatusBar1");
    StatusBar1->setToolTip(QStringLiteral("Click on this bar for information on currently online Ecu"));
    StatusBar1->SetPanelText(0, QStringLiteral("No communication port defined"));
    StatusBar1->SetPanelText(1, QStringLiteral("No file"));
    connect(StatusBar1, &TOwnerDrawStatusBar::clicked, this, GuardedSlot([this] { StatusBar1Click(); }));
    setStatusBar(StatusBar1);

    // The design client area: the live-value panel at its design size, whatever the menu bar
    // and the status bar take.
    resize(kDesignClientWidth, menuBar()->heightForWidth(kDesignClientWidth) + kToolsHeight
                                   + kRunStateDesign.height() + StatusBar1->height());
}

QWidget* TfrmEcu1::CreateTools()
{
    panTools = Named(new QWidget, "panTools");
    panTools->setFixedHeight(kToolsHeight);
    auto* row = new QHBoxLayout(panTools);
    row->setContentsMargins(4, 2, 4, 2);
    SpeedButton2 = NewToolButton(panTools, "SpeedButton2");
    SpeedButton2->setDefaultAction(actLoggedData);
    btnOnLine = NewToolButton(panTools, "btnOnLine");
    btnOnLine->setDefaultAction(actOnLine);
    btnOnLine->setText(QStringLiteral("&Connect"));
    // A tool button outside a tool bar does not follow its action's visibility by itself.
    btnOnLine->setVisible(actOnLine->isVisible());
    connect(actOnLine, &QAction::changed, btnOnLine, [this] {
        btnOnLine->setVisible(actOnLine->isVisible());
        btnOnLine->setText(QStringLiteral("&Connect"));
    });
    row->addWidget(SpeedButton2);
    row->addStretch(1);
    row->addWidget(btnOnLine);
    return panTools;
}

QWidget* TfrmEcu1::CreateRunState()
{
    auto* panel = Named(new TResizePanel([this] { panRunStateResize(); }), "panRunState");
    panRunState = panel;
    panRunState->resize(kRunStateDesign);
    panRunState->setMinimumSize(1, 1);
    Image1 = NewLabel(panRunState, "Image1", QString(), QRect(QPoint(0, 0), kRunStateDesign));
    Image1->setPixmap(BackgroundPicture());
    Image1->setScaledContents(true);
    CreateSuspension(panRunState);
    CreateSpeed(panRunState);
    CreateAccel(panRunState);
    CreateMisc(panRunState);
    lblFlashAddr = NewLabel(panRunState, "lblFlashAddr", QString(), QRect(470, 180, 86, 18));
    lblFlashAddr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return panRunState;
}

void TfrmEcu1::CreateSuspension(QWidget* parent)
{
    gbSuspension = NewGroup(parent, "gbSuspension", QStringLiteral(" Suspension travel "), QRect(4, 4, 206, 190));
    lblRearTravel = NewValueLabel(gbSuspension, "lblRearTravel", QRect(6, 24, 62, 20));
    lblFrontTravel = NewValueLabel(gbSuspension, "lblFrontTravel", QRect(72, 24, 62, 20));
    pgRearTravel = NewVerticalBar(gbSuspension, "pgRearTravel", QRect(25, 50, 24, 108));
    pgFrontTravel = NewVerticalBar(gbSuspension, "pgFrontTravel", QRect(91, 50, 24, 108));
    for (QProgressBar* gauge : {pgRearTravel, pgFrontTravel})
        gauge->setStyleSheet(QStringLiteral("QProgressBar { background: white; border: 1px solid black; }"
                                            "QProgressBar::chunk { background: #00A000; }"));
    lblRearTravelPercent = NewLabel(gbSuspension, "lblRearTravelPercent", QString(), QRect(6, 162, 62, 20));
    lblFrontTravelPercent = NewLabel(gbSuspension, "lblFrontTravelPercent", QString(), QRect(72, 162, 62, 20));
    lblRearTravelPercent->setAlignment(Qt::AlignCenter);
    lblFrontTravelPercent->setAlignment(Qt::AlignCenter);
    rbTravelmm = NewRadio(gbSuspension, "rbTravelmm", QStringLiteral("mm"), QRect(128, 50, 74, 22));
    rbTravelcm = NewRadio(gbSuspension, "rbTravelcm", QStringLiteral("cm"), QRect(128, 76, 74, 22));
    rbTravelInches = NewRadio(gbSuspension, "rbTravelInches", QStringLiteral("inches"), QRect(128, 102, 74, 22));
    rbTravelcm->setChecked(true);
    OnClick(this, {rbTravelmm, rbTravelcm, rbTravelInches}, [this] { rbTravelmmClick(); });
}

void TfrmEcu1::CreateSpeed(QWidget* parent)
{
    gbSpeed = NewGroup(parent, "gbSpeed", QStringLiteral(" Wheel speed"), QRect(214, 4, 176, 90));
    lblFrontSpeed = NewValueLabel(gbSpeed, "lblFrontSpeed", QRect(8, 26, 94, 22));
    lblRearSpeed = NewValueLabel(gbSpeed, "lblRearSpeed", QRect(8, 56, 94, 22));
    rbKmh = NewRadio(gbSpeed, "rbKmh", QStringLiteral("km/h"), QRect(106, 20, 66, 22));
    rbMih = NewRadio(gbSpeed, "rbMih", QStringLiteral("mi/h"), QRect(106, 42, 66, 22));
    rbTps = NewRadio(gbSpeed, "rbTps", QStringLiteral("tps"), QRect(106, 64, 66, 22));
    rbKmh->setChecked(true);
    OnClick(this, {rbKmh, rbMih, rbTps}, [this] { rbTpsClick(); });
}

void TfrmEcu1::CreateAccel(QWidget* parent)
{
    gbAccel = NewGroup(parent, "gbAccel", QStringLiteral(" Accel (g) "), QRect(214, 98, 176, 96));
    NewLabel(gbAccel, "Label1", QStringLiteral("Vertical"), QRect(8, 24, 64, 20));
    NewLabel(gbAccel, "Label2", QStringLiteral("Frontal"), QRect(8, 48, 64, 20));
    NewLabel(gbAccel, "Label3", QStringLiteral("Lateral"), QRect(8, 72, 64, 20));
    lblVerticalAccel = NewValueLabel(gbAccel, "lblVerticalAccel", QRect(76, 24, 92, 20));
    lblFrontAccel = NewValueLabel(gbAccel, "lblFrontAccel", QRect(76, 48, 92, 20));
    lblLateralAccel = NewValueLabel(gbAccel, "lblLateralAccel", QRect(76, 72, 92, 20));
}

void TfrmEcu1::CreateMisc(QWidget* parent)
{
    gbMisc = NewGroup(parent, "gbMisc", QString(), QRect(394, 4, 162, 172));
    pgBattery = NewVerticalBar(gbMisc, "pgBattery", QRect(8, 12, 16, 44));
    lblBattery = NewLabel(gbMisc, "lblBattery", QString(), QRect(30, 10, 128, 48));
    lblBattery->setWordWrap(true);
    lblLoggerPointer = NewLabel(gbMisc, "lblLoggerPointer", QStringLiteral("=>"), QRect(6, 62, 22, 18));
    const char* names[] = {"lblLoggerStopped", "lblLoggerPrePostLogging", "lblLoggerLogging", "lblLoggerFull"};
    const char* texts[] = {"stopped", "pre/post logging", "logging", "full"};
    QLabel* list[4];
    for (int i = 0; i < 4; ++i) {
        list[i] = NewLabel(gbMisc, names[i], QLatin1String(texts[i]), QRect(30, 62 + 18 * i, 126, 18));
        QPalette palette = list[i]->palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 255));
        list[i]->setPalette(palette);
    }
    lblLoggerStopped = list[0];
    lblLoggerPrePostLogging = list[1];
    lblLoggerLogging = list[2];
    lblLoggerFull = list[3];
    // The pointer starts at "stopped", shown as the current state.
    lblLoggerStopped->setAutoFillBackground(true);
    QPalette current = lblLoggerStopped->palette();
    current.setColor(QPalette::WindowText, Qt::white);
    lblLoggerStopped->setPalette(current);
    lblLogger = NewLabel(gbMisc, "lblLogger", QString(), QRect(6, 136, 152, 34));
    lblLogger->setWordWrap(true);
}

QWidget* TfrmEcu1::CreateDataLog()
{
    panDataLog = Named(new QWidget, "panDataLog");
    panDataLog->setFixedWidth(kDataLogWidth);
    QFont small = font();
    small.setPixelSize(10);
    panDataLog->setFont(small);
    auto* column = new QVBoxLayout(panDataLog);
    column->setContentsMargins(1, 4, 1, 4);
    column->setSpacing(4);
    shpRun = Named(new TShape(QColor(0, 200, 0), panDataLog), "shpRun");
    shpRun->setFixedSize(14, 14);
    btnShowRecorded = NewToolButton(panDataLog, "btnShowRecorded");
    btnShowRecorded->setIcon(ViewRecordedGlyph());
    btnShowRecorded->setIconSize(QSize(22, 22));
    btnShowRecorded->setToolTip(QStringLiteral("View recorded data graphically"));
    btnClearLog = NewToolButton(panDataLog, "btnClearLog");
    btnClearLog->setText(QStringLiteral("Clear"));
    btnRecord = NewToolButton(panDataLog, "btnRecord");
    btnRecord->setToolTip(QStringLiteral("Log running data"));
    btnRecord->setCheckable(true);
    btnRecord->setChecked(true);  // recording is always on
    btnRecord->setEnabled(false);
    btnRecord->hide();
    column->addWidget(shpRun, 0, Qt::AlignHCenter);
    column->addWidget(btnShowRecorded, 0, Qt::AlignHCenter);
    column->addWidget(btnClearLog, 0, Qt::AlignHCenter);
    column->addWidget(btnRecord, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(btnShowRecorded, &QToolButton::clicked, this, GuardedSlot([this] { btnShowRecordedClick(); }));
    connect(btnClearLog, &QToolButton::clicked, this, GuardedSlot([this] { btnClearLogClick(); }));
    connect(btnRecord, &QToolButton::clicked, this, GuardedSlot([this] { btnRecordClick(); }));
    return panDataLog;
}

void TfrmEcu1::CreateActions()
{
    actConfig = NewAction(this, "actConfig", QStringLiteral("&Configure..."));
    actEcuInfo = NewAction(this, "actEcuInfo", QStringLiteral("Ecu information"));
    actLoggedData = NewAction(this, "actLoggedData", QStringLiteral("Logged data..."));
    actOnLine = NewAction(this, "actOnLine", QStringLiteral("Connected"));
    SetHint(actOnLine, QStringLiteral("Try connecting to Ecu on selected port"));
    actOnLine->setCheckable(true);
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
    file->setSeparatorsCollapsible(false);
    file->addSeparator();
    QAction* exit = Named(file->addAction(QStringLiteral("Exit")), "mnuExit");
    connect(exit, &QAction::triggered, this, GuardedSlot([this] { mnuExitClick(); }));

    QMenu* hardware = Named(bar->addMenu(QStringLiteral("&Hardware")), "Ecu1");
    AddItem(hardware, "PhysicalConfiguration1", QStringLiteral("&Configure..."), actConfig);
    hardware->addAction(IOTests1);
    AddItem(hardware, "Ecuinformation1", QStringLiteral("Hardware information..."), actEcuInfo);
    hardware->addSeparator();
    AddItem(hardware, "mnuLog", QStringLiteral("Logged data..."), actLoggedData);
    hardware->addSeparator();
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
    DesignFontHeight = kFontHeight;
    Layout.StoreLayout(panRunState, DesignFontHeight, {Image1});
    StateLabels = {lblLoggerStopped, lblLoggerPrePostLogging, lblLoggerLogging, lblLoggerPrePostLogging,
                   lblLoggerFull};

    controller_ = std::make_unique<TController>();
    controller_->AddListener(this);
    GlobalController = controller_.get();

    recordBuffer_ = std::make_unique<TDataLogDynArray>();
    btnRecordClick();
    CreateLinkBlock();
    RestorePlacement();
    RestoreUnits();

    std::string port = SettingsIni->ReadString("Comm", "SerialPort", "USB");
    if (port.empty()) {
        port = AskPort(QString()).toStdString();
        if (!port.empty())
            SettingsIni->WriteString("Comm", "SerialPort", port);
    }
    if (!port.empty())
        CreateTransport(port);
    if (GlobalComm)
        GlobalComm->SetReadTimeout(kReadTimeoutMs);
    TControllerLink& link = LinkOf(*controller_);
    link.SetComm(GlobalComm);
    link.SetActive(true);
    ControllerChanged(*controller_, cfConnection);
}

void TfrmEcu1::RestorePlacement()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int width = SettingsIni->ReadInteger("Main", "Width", 0);
    const int height = SettingsIni->ReadInteger("Main", "Height", 0);
    const int state = SettingsIni->ReadInteger("Main", "State", 0);
    if (width == 0 || height == 0) {
        move((screen.width() - this->width()) / 2, (screen.height() - this->height()) / 2);
        return;
    }
    const int left = SettingsIni->ReadInteger("Main", "Left", (screen.width() - width) / 2);
    const int top = SettingsIni->ReadInteger("Main", "Top", (screen.height() - height) / 2);
    setGeometry(left, top, width, height);
    // A stored minimised state is not restored: the window opens normal.
    if (state == 0)
        setWindowState(Qt::WindowNoState);
    else if (state == 2)
        setWindowState(Qt::WindowMaximized);
}

void TfrmEcu1::RestoreUnits()
{
    switch (SettingsIni->ReadInteger("DisplayUnits", "SuspensionTravel", euCm)) {
    case euMm: rbTravelmm->setChecked(true); break;
    case euCm: rbTravelcm->setChecked(true); break;
    case euInch: rbTravelInches->setChecked(true); break;
    default: break;
    }
    switch (SettingsIni->ReadInteger("DisplayUnits", "Speed", euKmh)) {
    case euTps: rbTps->setChecked(true); break;
    case euKmh: rbKmh->setChecked(true); break;
    case euMph: rbMih->setChecked(true); break;
    default: break;
    }
}

QString TfrmEcu1::AskPort(const QString& current)
{
    TfrmSelectComm dialog(this);
    dialog.SelectPort(current);
    if (Prompter().ShowModal(dialog) != QDialog::Accepted)
        return QString();
    return dialog.SelectedPort();
}

void TfrmEcu1::CreateTransport(const std::string& port)
{
    if (port == "USB") {
        GlobalComm = CreateCommChannel("HID", port, "");
        return;
    }
    try {
        GlobalComm = CreateCommChannel("COM", port, "");
        if (GlobalComm && !GlobalComm->GetLastError().empty())
            throw ECommException(GlobalComm->GetLastError());
    } catch (const std::exception& e) {
        Prompter().Message(this, QMessageBox::Critical, ApplicationTitle(),
                           "Problem setting up communication channel on " + ToQ(port) + ":\r" + ToQ(e.what()));
        GlobalComm = nullptr;
    }
}

void TfrmEcu1::closeEvent(QCloseEvent* event)
{
    if (!Closed)
        Guarded([this] { FormClose(); });
    event->accept();
}

void TfrmEcu1::FormClose()
{
    Closed = true;
    const QRect normal = normalGeometry();
    SettingsIni->WriteInteger("Main", "Width", normal.width());
    SettingsIni->WriteInteger("Main", "Height", normal.height());
    SettingsIni->WriteInteger("Main", "State", isMinimized() ? 1 : isMaximized() ? 2 : 0);
    SettingsIni->WriteInteger("Main", "Left", normal.x());
    SettingsIni->WriteInteger("Main", "Top", normal.y());
    SettingsIni->WriteInteger("DisplayUnits", "SuspensionTravel", GetTravelUnit());
    SettingsIni->WriteInteger("DisplayUnits", "Speed", GetSpeedUnit());

    controller_->RemoveListener(this);
    controller_.reset();
    // Nothing may reach the controller through the global once it is gone.
    GlobalController = nullptr;
    recordBuffer_.reset();
    CloseLinkBlock();
}

// ---- Actions ----

void TfrmEcu1::actConfigClick()
{
    ShowConfigDialog();
}

void TfrmEcu1::IOTests1Click()
{
    ShowMonitor();
}

void TfrmEcu1::actEcuInfoExecute()
{
    if (!controller_->Connected)
        return;
    TfrmEcuInfo info(this);
    Prompter().ShowModal(info);
}

void TfrmEcu1::actLoggedDataExecute()
{
    ShowLogDownload();
}

void TfrmEcu1::actFirmwareUpdateExecute()
{
    const TCommPause pause(LinkOf(*GlobalController));
    ShowFirmwareUpdate();
}

void TfrmEcu1::actSelectCommExecute()
{
    const QString current = GlobalComm ? ToQ(GlobalComm->GetPortName()) : QString();
    try {
        const QString chosen = AskPort(current);
        if (!chosen.isEmpty()) {
            const std::string port = chosen.toStdString();
            SettingsIni->WriteString("Comm", "SerialPort", port);
            TControllerLink& link = LinkOf(*GlobalController);
            GlobalComm = nullptr;
            link.SetComm(nullptr);
            GlobalComm = CreateCommChannel(port == "USB" ? "HID" : "COM", port, "");
            if (!GlobalComm)
                throw Exception("Cannot create a transport for " + port);
            if (!GlobalComm->GetLastError().empty())
                throw Exception(GlobalComm->GetLastError());
            GlobalComm->SetReadTimeout(kReadTimeoutMs);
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
    const bool on = actAutoConnect->isChecked();
    actOnLine->setVisible(!on);
    LinkOf(*controller_).SetActive(on);
    ShowConnectButton();
}

void TfrmEcu1::actOnLineExecute()
{
    LinkOf(*controller_).Connect();
    ShowConnectButton();
}

void TfrmEcu1::mnuExitClick()
{
    close();
}

void TfrmEcu1::AboutKovant1Click()
{
    TAboutBox box(this);
    Prompter().ShowModal(box);
}

void TfrmEcu1::panRunStateResize()
{
    Image1->setGeometry(panRunState->rect());
    Layout.Resize();
}

}  // namespace zkt
