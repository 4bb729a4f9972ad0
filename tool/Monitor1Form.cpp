/*
 * Runs the I/O test window for the global controller. CreateComponents builds one template of each
 * control. FormCreate builds a monitor layout from the controller's inputs, channel names and
 * outputs, reuses each template for the first entry and clones it for the rest. The window listens
 * to the controller: a new connection resends every output mode, live values refresh the analog
 * labels, and a model change closes it. Mode and PWM handlers send commands through the
 * controller's link. PWM positions, the analog display and the window position are restored at
 * creation and saved in FormClose, which runs once.
 */
#include "Monitor1Form.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "AppErrorBox.h"
#include "ECUClassesLink.h"
#include "KvGlobals.h"
#include "MonitorCommands.h"
#include "Named.h"
#include "RadioGroupBox.h"

namespace zkt {

// FormClose clears this only while it still points at this window.
TfrmMonitor1* frmMonitor1 = nullptr;

namespace {

// The first firmware that takes the output-mode command.
constexpr int32_t kOutputModeFirmware = 314;
constexpr int kNormalItem = 3;  // "Normal" in a group with all four items

// The name of the n-th copy of a template control.
QString CloneName(int n, const QString& templateName)
{
    // For example CloneName(2, "lblAn0") gives "clone_2lblAn0".
    return QStringLiteral("clone_") + QString::number(n) + templateName;
}

// Texts from the controller are CP1252 and are converted through UTF-8.
QString ToQ(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

// Hints break their lines with "\r".
QString HintText(const std::string& hint) { return ToQ(hint).replace(QLatin1Char('\r'), QLatin1Char('\n')); }

void SetColours(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    // A default-constructed QColor fills nothing, so the parent's background shows through.
    widget->setAutoFillBackground(background.isValid());
}

QLabel* NewAnLabel(QWidget* parent, const QString& name)
{
    auto* label = Named(new QLabel(parent), name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for "00.000" plus 12 pixels of frame and margin.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("00.000")) + 12);
    SetColours(label, Qt::white, Qt::black);
    return label;
}

TRadioGroupBox* NewModeGroup(QWidget* parent, bool highSide, const QString& name)
{
    const QStringList items = highSide ? QStringList{QStringLiteral("Low"), QStringLiteral("High"),
                                                     QStringLiteral("PWM"), QStringLiteral("Normal")}
                                       : QStringList{QStringLiteral("Inactive"), QStringLiteral("Active"),
                                                     QStringLiteral("PWM"), QStringLiteral("Normal")};
    auto* group = new TRadioGroupBox(name.toLatin1().constData(), QString(), items, parent);
    // Each group starts with its "Normal" item selected.
    group->SetItemIndex(kNormalItem);
    return group;
}

TPwmControl NewPwmControl(QWidget* parent, const QString& scrollBar, const QString& value, const QString& name)
{
    TPwmControl control;
    control.ScrollBar = Named(new QScrollBar(Qt::Vertical, parent), scrollBar);
    // The stored position is 100 minus the bar's value.
    control.ScrollBar->setRange(0, 100);
    control.ScrollBar->setPageStep(10);
    control.ScrollBar->setMinimumHeight(120);
    control.ValueLabel = Named(new QLabel(parent), value);
    control.ValueLabel->setAlignment(Qt::AlignCenter);
    control.ValueLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    control.ValueLabel->setMinimumWidth(control.ValueLabel->fontMetrics().horizontalAdvance(QStringLiteral("100 %"))
                                        + 8);
    control.NameLabel = Named(new QLabel(parent), name);
    control.NameLabel->setAlignment(Qt::AlignCenter);
    control.NameLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return control;
}

// Shows the PWM channel's texts highlighted while one of its outputs is in "PWM" mode.
void ShowPwmActive(const TPwmControl& control, bool active)
{
    if (active) {
        SetColours(control.ValueLabel, Qt::white, Qt::blue);
        // Active texts turn blue, and the value label gets a white fill; inactive texts are black
        // with no fill.
        SetColours(control.NameLabel, QColor(), Qt::blue);
    } else {
        SetColours(control.ValueLabel, QColor(), Qt::black);
        SetColours(control.NameLabel, QColor(), Qt::black);
    }
}

}  // namespace

TfrmMonitor1::TfrmMonitor1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMonitor1"));
    setWindowTitle(QStringLiteral("Trelwin - I/O Tests"));
    // The widget is deleted after it closes. FormClose runs in closeEvent, and the destructor
    // covers a deletion without a close.
    setAttribute(Qt::WA_DeleteOnClose);
    CreateComponents();
    FormCreate();
}

TfrmMonitor1::~TfrmMonitor1()
{
    // Closed keeps FormClose to a single run.
    if (!Closed)
        FormClose();
}

// ---- Building the window ----

void TfrmMonitor1::CreateComponents()
{
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(CreateAnalogInputs());
    top->addWidget(CreatePwmOutputs(), 1);
    column->addLayout(top);

    lblConnected = Named(new QLabel(QStringLiteral("ECU not connected"), this), QStringLiteral("lblConnected"));
    QFont italic = lblConnected->font();
    italic.setItalic(true);
    lblConnected->setFont(italic);
    lblConnected->setAlignment(Qt::AlignCenter);
    SetColours(lblConnected, QColor(0xFF, 0xC0, 0xC0), Qt::black);
    column->addWidget(lblConnected);

    // Filled by CreateModeGroups once the layout is known.
    ModeGrid = new QGridLayout;
    ModeGrid->setHorizontalSpacing(4);
    // Templates only: CreateModeGroups places them or keeps them hidden.
    rgLS0 = NewModeGroup(this, false, QStringLiteral("rgLS0"));
    rgHL0 = NewModeGroup(this, true, QStringLiteral("rgHL0"));
    column->addLayout(ModeGrid);

    auto* bottom = new QHBoxLayout;
    btnPaused = Named(new QPushButton(QStringLiteral("Paused"), this), QStringLiteral("btnPaused"));
    // Its checked state is the pause that btnPausedClick sends.
    btnPaused->setCheckable(true);
    btnPaused->hide();
    btnClose = Named(new QPushButton(QStringLiteral("Close"), this), QStringLiteral("btnClose"));
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    column->addLayout(bottom);
    // close leads to closeEvent and so to FormClose.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnPaused, &QPushButton::clicked, this, GuardedSlot([this] { btnPausedClick(); }));
}

QWidget* TfrmMonitor1::CreateAnalogInputs()
{
    GroupBox3 = Named(new QGroupBox(QStringLiteral(" Analog Inputs "), this), QStringLiteral("GroupBox3"));
    // The event filter turns a left click on the group box into GroupBox3Click.
    GroupBox3->installEventFilter(this);
    auto* column = new QVBoxLayout(GroupBox3);
    AnGrid = new QGridLayout;
    AnGrid->setVerticalSpacing(3);
    int heading = 0;
    for (const char* text : {"AN0", "AN4", "AN8", "AN12"}) {
        QLabel* label =
            Named(new QLabel(QLatin1String(text), GroupBox3), QStringLiteral("Label") + QString::number(heading + 1));
        // The headings fill row 0, columns 0 to 3; the analog labels go in the rows below.
        AnGrid->addWidget(label, 0, heading++, Qt::AlignHCenter);
    }
    lblAn0 = NewAnLabel(GroupBox3, QStringLiteral("lblAn0"));
    column->addLayout(AnGrid);

    auto* display = new QHBoxLayout;
    rbAnInputVolts = Named(new QRadioButton(QStringLiteral("Volts"), GroupBox3), QStringLiteral("rbAnInputVolts"));
    rbAnInputAbs = Named(new QRadioButton(QStringLiteral("absolute"), GroupBox3), QStringLiteral("rbAnInputAbs"));
    rbAnInputVolts->setChecked(true);
    display->addWidget(rbAnInputVolts);
    display->addWidget(rbAnInputAbs);
    display->addStretch(1);
    lblErrorCount = Named(new QLabel(GroupBox3), QStringLiteral("lblErrorCount"));
    SetColours(lblErrorCount, Qt::red, Qt::white);
    lblErrorCount->hide();
    display->addWidget(lblErrorCount);
    column->addLayout(display);
    for (QRadioButton* button : {rbAnInputVolts, rbAnInputAbs})
        connect(button, &QRadioButton::toggled, this, GuardedSlot([this](bool on) {
                    if (on)
                        btnSampleInputClick();
                }));

    panDigInputs = Named(new QLabel(GroupBox3), QStringLiteral("panDigInputs"));
    panDigInputs->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panDigInputs->setAlignment(Qt::AlignCenter);
    panDigInputs->setToolTip(QStringLiteral("Click to read the digital inputs"));
    panDigInputs->setMinimumHeight(panDigInputs->fontMetrics().height() + 10);
    // Clicks reach panDigInputsClick through the event filter; the panel stays hidden until the
    // group box is clicked.
    panDigInputs->installEventFilter(this);
    panDigInputs->hide();
    column->addWidget(panDigInputs);
    column->addStretch(1);
    return GroupBox3;
}

QWidget* TfrmMonitor1::CreatePwmOutputs()
{
    gbPWM = Named(new QGroupBox(QStringLiteral(" PWM outputs "), this), QStringLiteral("gbPWM"));
    PwmGrid = new QGridLayout(gbPWM);
    PwmGrid->setRowStretch(1, 1);  // the scroll bars take the height
    const TPwmControl first =
        NewPwmControl(gbPWM, QStringLiteral("sbPWM0"), QStringLiteral("lblPWM0"), QStringLiteral("lblPWMName0"));
    sbPWM0 = first.ScrollBar;
    lblPWM0 = first.ValueLabel;
    lblPWMName0 = first.NameLabel;
    return gbPWM;
}

// ---- Creation and close ----

void TfrmMonitor1::FormCreate()
{
    TController& controller = Controller();
    // Remembered so that ControllerChanged can close the window when the model changes.
    CreatedModel = controller.Model;
    std::vector<std::string> userNames;
    for (int i = 0; i < controller.AnInputCount(); ++i)
        userNames.push_back(ChannelUserName(controller, i));
    TOutputDatas outputs;
    for (int i = 0; i < controller.OutputCount(); ++i)
        outputs.push_back(controller.GetOutput(i));
    // The layout drives every clone below; the index of a mode group is its output number.
    Layout = BuildMonitorLayout(controller.Inputs, userNames, outputs);

    CreateAnalogLabels();
    CreateModeGroups();
    CreatePwmControls();
    // Settings are restored before the window listens, so no controller change reaches half-set
    // controls.
    RestoreSettings();
    controller.AddListener(this);
    // Sets the starting state. The configuration flag cannot close here, since the model was just
    // taken; when connected, each group's mode is sent.
    ControllerChanged(controller, cfConnection | cfConfiguration);
}

void TfrmMonitor1::CreateAnalogLabels()
{
    for (size_t i = 0; i < Layout.AnLabels.size(); ++i) {
        const TAnLabelPlace& place = Layout.AnLabels[i];
        QLabel* label =
            i == 0 ? lblAn0 : NewAnLabel(GroupBox3, CloneName(static_cast<int>(i), QStringLiteral("lblAn0")));
        label->setToolTip(HintText(place.Hint));
        AnGrid->addWidget(label, 1 + place.Row, place.Column);
        AnLabels.push_back(label);
    }
    // With no analog channels the template stays empty, so it is hidden.
    if (AnLabels.empty())
        lblAn0->hide();
}

void TfrmMonitor1::CreateModeGroups()
{
    bool lowSideUsed = false;
    bool highSideUsed = false;
    for (size_t i = 0; i < Layout.ModeGroups.size(); ++i) {
        const TModeGroupPlace& place = Layout.ModeGroups[i];
        TRadioGroupBox* group;
        if (i == 0) {
            // The first group reuses the template of its side; a template left unused is hidden
            // below.
            group = place.HighSide ? rgHL0 : rgLS0;
            (place.HighSide ? highSideUsed : lowSideUsed) = true;
        } else {
            const QString templateName = place.HighSide ? QStringLiteral("rgHL0") : QStringLiteral("rgLS0");
            group = NewModeGroup(this, place.HighSide, CloneName(static_cast<int>(i), templateName));
        }
        group->setTitle(ToQ(place.Caption));
        // Outputs without PWM lose item 2, "PWM", leaving three items; rgLS0Click tells the kinds
        // apart by item count.
        if (!place.Pwm)
            group->DeleteItem(2);
        group->setToolTip(HintText(place.Hint));
        group->setEnabled(true);
        ModeGrid->addWidget(group, place.Row, place.Column);
        const int output = static_cast<int>(i);
        // The group's index is passed as its output number.
        connect(group, &TRadioGroupBox::clicked, this, GuardedSlot([this, output] { rgLS0Click(output); }));
        ModeGroups.push_back(group);
    }
    rgLS0->setVisible(lowSideUsed);
    rgHL0->setVisible(highSideUsed);
}

void TfrmMonitor1::CreatePwmControls()
{
    for (size_t j = 0; j < Layout.PwmChannels.size(); ++j) {
        const TPwmChannelPlace& place = Layout.PwmChannels[j];
        const int n = static_cast<int>(j);
        const TPwmControl control = j == 0 ? TPwmControl{sbPWM0, lblPWM0, lblPWMName0}
                                           : NewPwmControl(gbPWM, CloneName(n, QStringLiteral("sbPWM0")),
                                                           CloneName(n, QStringLiteral("lblPWM0")),
                                                           CloneName(n, QStringLiteral("lblPWMName0")));
        control.ScrollBar->setToolTip(HintText(place.Hint));
        control.NameLabel->setText(ToQ(place.Name));
        // Channel n takes column n: value on row 0, scroll bar on row 1, name on row 2.
        PwmGrid->addWidget(control.ValueLabel, 0, n, Qt::AlignHCenter);
        PwmGrid->addWidget(control.ScrollBar, 1, n, Qt::AlignHCenter);
        PwmGrid->addWidget(control.NameLabel, 2, n, Qt::AlignHCenter);
        connect(control.ScrollBar, &QScrollBar::valueChanged, this, GuardedSlot([this, n] { sbPWM0Change(n); }));
        PwmControls.push_back(control);
    }
    if (PwmControls.empty())
        gbPWM->hide();
}

void TfrmMonitor1::RestoreSettings()
{
    // Updating stops SendPwm, so restoring positions sends no duty.
    Updating = true;
    for (size_t j = 0; j < PwmControls.size(); ++j) {
        const int percent = SettingsIni->ReadInteger("PWM1", "Pos" + std::to_string(j), 0);
        QScrollBar* bar = PwmControls[j].ScrollBar;
        // A stored 30 % gives the bar a value of 70.
        bar->setValue(100 - percent);
        // The label follows even when the position did not change.
        sbPWM0Change(static_cast<int>(j));
    }
    // Checking may fire toggled and so btnSampleInputClick, which returns while disconnected.
    rbAnInputAbs->setChecked(SettingsIni->ReadBool("AnInputs", "Absolute", false));

    // The window takes its final size before it is centred.
    adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int position = SettingsIni->ReadInteger("Monitor1", "Position", 0);
    // The position is stored as x * 65536 + y: 6553650 gives (100, 50). A stored 0 counts as none.
    const QPoint stored(position / 65536, position % 65536);
    // A position off every screen (a screen that has gone) opens centred like none.
    if (position != 0 && QGuiApplication::screenAt(stored) != nullptr)
        move(stored);
    else
        move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    Updating = false;
}

void TfrmMonitor1::closeEvent(QCloseEvent* event)
{
    // A close after FormClose has run does not repeat it.
    if (!Closed)
        Guarded([this] { FormClose(); });
    event->accept();
}

void TfrmMonitor1::FormClose()
{
    // Set first, so the destructor does not run FormClose again.
    Closed = true;
    // The controller may already be gone when the window closes at shutdown.
    if (GlobalController != nullptr)
        GlobalController->RemoveListener(this);
    if (frmMonitor1 == this)
        frmMonitor1 = nullptr;
    for (size_t j = 0; j < PwmControls.size(); ++j)
        SettingsIni->WriteInteger("PWM1", "Pos" + std::to_string(j), 100 - PwmControls[j].ScrollBar->value());
    SettingsIni->WriteBool("AnInputs", "Absolute", rbAnInputAbs->isChecked());
    // Encoded as RestoreSettings decodes it: x 100, y 50 gives 6553650.
    SettingsIni->WriteInteger("Monitor1", "Position", x() * 65536 + y());
}

// ---- Listener ----

TController& TfrmMonitor1::Controller() const { return *GlobalController; }

void TfrmMonitor1::ControllerChanged(TController& sender, uint8_t flags)
{
    // The controls were built for the old model's layout, so the window closes rather than showing
    // wrong channels.
    if ((flags & cfConfiguration) && sender.Model != CreatedModel) {
        close();
        return;
    }
    if (flags & cfConnection) {
        if (sender.Connected) {
            lblConnected->hide();
            // After a reconnect each group's mode is sent again, and through rgLS0Click the PWM
            // duties as well.
            for (size_t o = 0; o < ModeGroups.size(); ++o)
                rgLS0Click(static_cast<int>(o));
        } else {
            lblConnected->show();
        }
    }
    if (flags & cfLiveValues)
        btnSampleInputClick();
}

// ---- Handlers ----

void TfrmMonitor1::btnSampleInputClick()
{
    TController& controller = Controller();
    if (!controller.Connected)
        return;
    const bool volts = rbAnInputVolts->isChecked();
    // The labels were built for the channel table at creation.
    const size_t count = std::min(static_cast<size_t>(controller.InputCount()), AnLabels.size());
    // With 6 inputs and 4 labels, only the first 4 are updated.
    for (size_t i = 0; i < count; ++i) {
        const uint16_t raw = controller.GetInputRaw(static_cast<int>(i));
        AnLabels[i]->setText(QString::fromStdString(AnalogText(raw, volts)));
        // Readings above 1023 add to ErrorCount, which only grows while the window lives; once
        // shown, the label stays.
        if (raw > 1023) {
            ++ErrorCount;
            lblErrorCount->show();
            lblErrorCount->setText(QString::number(ErrorCount) + QStringLiteral(" errors"));
        }
    }
}

// Shows or hides the digital input panel.
void TfrmMonitor1::GroupBox3Click() { panDigInputs->setVisible(!panDigInputs->isVisible()); }

void TfrmMonitor1::panDigInputsClick()
{
    // Read on each click; the panel shows the byte as bits.
    const uint8_t states = ReadDigitalInputs(LinkOf(Controller()));
    panDigInputs->setText(QString::fromStdString(ByteToBits(states)));
}

void TfrmMonitor1::rgLS0Click(int output)
{
    const TRadioGroupBox* group = ModeGroups[static_cast<size_t>(output)];
    // Only PWM groups keep four items.
    const bool pwmGroup = group->Items().size() == 4;
    if (pwmGroup) {
        // Refreshes the channel's label, highlight and duty before any mode check, so the
        // highlight follows the choice even when no command can be sent.
        const int channel = FindPwmChannel(Layout.PwmChannels, output);
        if (channel >= 0)
            sbPWM0Change(channel);
    }
    // An index without a mode code sends nothing.
    const std::optional<uint8_t> mode = ModeCode(pwmGroup, group->ItemIndex());
    TController& controller = Controller();
    // Firmware older than 314 gets no output-mode command, and nothing is sent while disconnected.
    if (!mode || controller.FirmwareVersion < kOutputModeFirmware || !controller.Connected)
        return;
    SendOrQueue(LinkOf(controller), OutputModeCommand(output, *mode));
}

void TfrmMonitor1::sbPWM0Change(int channel)
{
    const TPwmControl& control = PwmControls[static_cast<size_t>(channel)];
    const TPwmChannelPlace& place = Layout.PwmChannels[static_cast<size_t>(channel)];
    const int percent = PwmPercent(control.ScrollBar->value());
    const uint16_t duty = PwmDuty(percent);
    control.ValueLabel->setText(QString::number(percent) + QStringLiteral(" %"));
    // The same duty goes to the output and to any partner; SendPwm skips each one that is not in
    // PWM mode.
    SendPwm(place.Output(), duty);
    if (place.Partner() >= 0)
        SendPwm(place.Partner(), duty);
    auto pwmSelected = [this](int output) {
        // An output below 0 means no partner. Index 2 is "PWM" in a four-item group.
        return output >= 0 && ModeGroups[static_cast<size_t>(output)]->ItemIndex() == 2;
    };
    ShowPwmActive(control, pwmSelected(place.Output()) || pwmSelected(place.Partner()));
}

void TfrmMonitor1::SendPwm(int output, uint16_t duty)
{
    TController& controller = Controller();
    // Nothing is sent while restoring settings, when the output is not in PWM mode, or while
    // disconnected.
    if (Updating || ModeGroups[static_cast<size_t>(output)]->ItemIndex() != 2 || !controller.Connected)
        return;
    SendOrQueue(LinkOf(controller), PwmCommand(controller.PwmChannelOffset(), output, duty));
}

void TfrmMonitor1::btnPausedClick()
{
    if (!Controller().Connected)
        return;
    // Sent only while connected, with the button's checked state as the pause.
    Queue(LinkOf(Controller()), PauseCommand(btnPaused->isChecked()));
}

bool TfrmMonitor1::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release on the panel or the group box counts as a click.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == panDigInputs) {
            Guarded([this] { panDigInputsClick(); });
            // Returning true consumes the event, so a click on the panel does not also reach the
            // group box behind it.
            return true;
        }
        if (watched == GroupBox3) {
            Guarded([this] { GroupBox3Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zkt
