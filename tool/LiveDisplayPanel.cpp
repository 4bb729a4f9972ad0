/*
 * Builds the live-value panel out of group boxes, labels, vertical bars and radio buttons placed
 * at fixed design coordinates over a stretched background picture, then fills them from a
 * TController each time ShowLiveValues is called. The unit buttons are read afresh on every call,
 * and a unit change emits unitChanged only after a first call has set displayReady_, so the owner
 * can show the values again. The logging-state rows are reached through StateLabels, indexed by
 * the controller's logging state. On each resize the background takes the whole panel and the
 * stored layout rescales the rest.
 */
#include "LiveDisplayPanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include <functional>
#include <initializer_list>

#include "AppErrorBox.h"
#include "ECUClasses.h"
#include "Ecu1Widgets.h"
#include "KvGlobals.h"
#include "LiveTexts.h"
#include "ToolPictures.h"

namespace zkt {

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    auto* label = Named(new QLabel(text, parent), name);
    label->setGeometry(bounds);
    return label;
}

// A label on a white ground with its text centred.
QLabel* NewValueLabel(QWidget* parent, const char* name, const QRect& bounds)
{
    // Empty at first: ShowLiveValues fills in the value.
    QLabel* label = NewLabel(parent, name, QString(), bounds);
    label->setAlignment(Qt::AlignCenter);
    // Without auto fill the white Window colour set below would not be painted, and the background
    // picture would show through the label.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& text, const QRect& bounds,
                       int designFontHeight)
{
    auto* button = Named(new QRadioButton(text, parent), name);
    button->setGeometry(bounds);
    // The mark scales with the text; the button owns its style, so the style outlives it.
    auto* style = new TFontScaledStyle(designFontHeight);
    style->setParent(button);
    button->setStyle(style);
    return button;
}

// Runs handler whenever one of the buttons becomes the checked one, by the user or by the code.
void OnClick(QObject* context, std::initializer_list<QRadioButton*> buttons, const std::function<void()>& handler)
{
    // toggled fires for the button losing the check as well as for the one gaining it.
    for (QRadioButton* button : buttons)
        QObject::connect(button, &QRadioButton::toggled, context, GuardedSlot([handler](bool on) {
                             // Only the button gaining the check runs handler, so switching from
                             // cm to mm runs it once, not twice.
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
    // The range 0..100 matches TravelGaugePosition and BatteryPercent, which both clamp to it.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(bounds);
    return bar;
}

QString Text(TController& controller, uint8_t param, uint8_t unitCode)
{
    std::string text;
    // ParamText fills the std::string; it then goes through Cp1252ToUtf8 because
    // QString::fromStdString reads its input as UTF-8.
    controller.ParamText(param, unitCode, text);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

void SetLabelHighlight(QLabel* label, bool on)
{
    // Auto fill paints the label's Window colour, which CreateMisc makes blue for the
    // logging-state rows. On gives white text on blue; off gives black text straight on the
    // picture.
    label->setAutoFillBackground(on);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, on ? Qt::white : Qt::black);
    label->setPalette(palette);
}

}  // namespace

TLiveDisplayPanel::TLiveDisplayPanel(int designFontHeight, QWidget* parent)
    : QWidget(parent), designFontHeight_(designFontHeight)
{
    setObjectName(QStringLiteral("panRunState"));
    // The panel is sized to its design size first, so the fixed geometries used below are design
    // positions when StoreLayout records them.
    resize(kDesignSize);
    setMinimumSize(1, 1);
    Image1 = NewLabel(this, "Image1", QString(), QRect(QPoint(0, 0), kDesignSize));
    Image1->setPixmap(BackgroundPicture());
    Image1->setScaledContents(true);
    CreateSuspension();
    CreateSpeed();
    CreateAccel();
    CreateMisc();
    lblFlashAddr = NewLabel(this, "lblFlashAddr", QString(), QRect(470, 180, 86, 18));
    lblFlashAddr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    layout_.StoreLayout(this, designFontHeight_, {Image1});
    // Indexed by logging state 0..4. States 1 and 3 share the pre/post row, and state 4 is the
    // full row, matching kLoggingStateFull in LiveTexts.
    StateLabels = {lblLoggerStopped, lblLoggerPrePostLogging, lblLoggerLogging, lblLoggerPrePostLogging, lblLoggerFull};
}

// ---- Building the panel ----

void TLiveDisplayPanel::CreateSuspension()
{
    gbSuspension = NewGroup(this, "gbSuspension", QStringLiteral(" Suspension travel "), QRect(4, 4, 206, 190));
    lblRearTravel = NewValueLabel(gbSuspension, "lblRearTravel", QRect(6, 24, 62, 20));
    lblFrontTravel = NewValueLabel(gbSuspension, "lblFrontTravel", QRect(72, 24, 62, 20));
    pgRearTravel = NewVerticalBar(gbSuspension, "pgRearTravel", QRect(25, 50, 24, 108));
    pgFrontTravel = NewVerticalBar(gbSuspension, "pgFrontTravel", QRect(91, 50, 24, 108));
    // The chunk is green on white. TravelGaugePosition gives 100 minus the travel, so the green
    // part shrinks as travel grows: 30 % travel fills 70.
    for (QProgressBar* gauge : {pgRearTravel, pgFrontTravel})
        gauge->setStyleSheet(
            QStringLiteral("QProgressBar { background: white; border: 1px solid black; }"
                           "QProgressBar::chunk { background: #00A000; }"));
    lblRearTravelPercent = NewLabel(gbSuspension, "lblRearTravelPercent", QString(), QRect(6, 162, 62, 20));
    lblFrontTravelPercent = NewLabel(gbSuspension, "lblFrontTravelPercent", QString(), QRect(72, 162, 62, 20));
    lblRearTravelPercent->setAlignment(Qt::AlignCenter);
    lblFrontTravelPercent->setAlignment(Qt::AlignCenter);
    rbTravelmm = NewRadio(gbSuspension, "rbTravelmm", QStringLiteral("mm"), QRect(128, 50, 74, 22), designFontHeight_);
    rbTravelcm = NewRadio(gbSuspension, "rbTravelcm", QStringLiteral("cm"), QRect(128, 76, 74, 22), designFontHeight_);
    rbTravelInches =
        NewRadio(gbSuspension, "rbTravelInches", QStringLiteral("inches"), QRect(128, 102, 74, 22), designFontHeight_);
    // This button is checked before OnClick connects, so the starting choice runs no handler.
    rbTravelcm->setChecked(true);
    // One handler serves all three buttons, because any unit change only asks for a redisplay. The
    // speed buttons work the same way.
    OnClick(this, {rbTravelmm, rbTravelcm, rbTravelInches}, [this] { rbTravelmmClick(); });
}

void TLiveDisplayPanel::CreateSpeed()
{
    gbSpeed = NewGroup(this, "gbSpeed", QStringLiteral(" Wheel speed"), QRect(214, 4, 176, 90));
    lblFrontSpeed = NewValueLabel(gbSpeed, "lblFrontSpeed", QRect(8, 26, 94, 22));
    lblRearSpeed = NewValueLabel(gbSpeed, "lblRearSpeed", QRect(8, 56, 94, 22));
    rbKmh = NewRadio(gbSpeed, "rbKmh", QStringLiteral("km/h"), QRect(106, 20, 66, 22), designFontHeight_);
    rbMih = NewRadio(gbSpeed, "rbMih", QStringLiteral("mi/h"), QRect(106, 42, 66, 22), designFontHeight_);
    rbTps = NewRadio(gbSpeed, "rbTps", QStringLiteral("tps"), QRect(106, 64, 66, 22), designFontHeight_);
    rbKmh->setChecked(true);
    OnClick(this, {rbKmh, rbMih, rbTps}, [this] { rbTpsClick(); });
}

void TLiveDisplayPanel::CreateAccel()
{
    gbAccel = NewGroup(this, "gbAccel", QStringLiteral(" Accel (g) "), QRect(214, 98, 176, 96));
    NewLabel(gbAccel, "Label1", QStringLiteral("Vertical"), QRect(8, 24, 64, 20));
    NewLabel(gbAccel, "Label2", QStringLiteral("Frontal"), QRect(8, 48, 64, 20));
    NewLabel(gbAccel, "Label3", QStringLiteral("Lateral"), QRect(8, 72, 64, 20));
    lblVerticalAccel = NewValueLabel(gbAccel, "lblVerticalAccel", QRect(76, 24, 92, 20));
    lblFrontAccel = NewValueLabel(gbAccel, "lblFrontAccel", QRect(76, 48, 92, 20));
    lblLateralAccel = NewValueLabel(gbAccel, "lblLateralAccel", QRect(76, 72, 92, 20));
}

void TLiveDisplayPanel::CreateMisc()
{
    gbMisc = NewGroup(this, "gbMisc", QString(), QRect(394, 4, 162, 172));
    pgBattery = NewVerticalBar(gbMisc, "pgBattery", QRect(8, 12, 16, 44));
    lblBattery = NewLabel(gbMisc, "lblBattery", QString(), QRect(30, 10, 128, 48));
    lblBattery->setWordWrap(true);
    lblLoggerPointer = NewLabel(gbMisc, "lblLoggerPointer", QStringLiteral("=>"), QRect(6, 62, 22, 18));
    const char* names[] = {"lblLoggerStopped", "lblLoggerPrePostLogging", "lblLoggerLogging", "lblLoggerFull"};
    const char* texts[] = {"stopped", "pre/post logging", "logging", "full"};
    QLabel* list[4];
    for (int i = 0; i < 4; ++i) {
        // The rows are 18 pixels apart from y 62, the pointer's starting height, so row i lines up
        // with the pointer at 62 + 18 * i.
        list[i] = NewLabel(gbMisc, names[i], QLatin1String(texts[i]), QRect(30, 62 + 18 * i, 126, 18));
        QPalette palette = list[i]->palette();
        // The blue ground shows only while SetLabelHighlight has auto fill on.
        palette.setColor(QPalette::Window, QColor(0, 0, 255));
        list[i]->setPalette(palette);
    }
    lblLoggerStopped = list[0];
    lblLoggerPrePostLogging = list[1];
    lblLoggerLogging = list[2];
    lblLoggerFull = list[3];
    // The pointer starts at "stopped", shown as the current state.
    SetLabelHighlight(lblLoggerStopped, true);
    lblLogger = NewLabel(gbMisc, "lblLogger", QString(), QRect(6, 136, 152, 34));
    lblLogger->setWordWrap(true);
}

// ---- Units ----

uint8_t TLiveDisplayPanel::GetTravelUnit() const
{
    // Inches is checked first; with neither inches nor mm checked, the result is cm.
    if (rbTravelInches->isChecked())
        return euInch;
    return rbTravelmm->isChecked() ? euMm : euCm;
}

uint8_t TLiveDisplayPanel::GetSpeedUnit() const
{
    if (rbTps->isChecked())
        return euTps;
    return rbMih->isChecked() ? euMph : euKmh;
}

void TLiveDisplayPanel::RestoreUnits()
{
    // setChecked fires toggled, so restoring after a first display emits unitChanged. Codes other
    // than the three listed leave the current choice.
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

void TLiveDisplayPanel::StoreUnits() const
{
    // Writes the same codes that RestoreUnits reads back.
    SettingsIni->WriteInteger("DisplayUnits", "SuspensionTravel", GetTravelUnit());
    SettingsIni->WriteInteger("DisplayUnits", "Speed", GetSpeedUnit());
}

void TLiveDisplayPanel::rbTpsClick()
{
    // Before the first ShowLiveValues no values are on show, so no redisplay is asked for.
    if (displayReady_)
        emit unitChanged();
}

void TLiveDisplayPanel::rbTravelmmClick()
{
    if (displayReady_)
        emit unitChanged();
}

// ---- Live values ----

void TLiveDisplayPanel::ShowLiveValues(TController& c)
{
    // Units are read on every call, so a new choice shows on the next call with nothing cached.
    const uint8_t travelUnit = GetTravelUnit();
    lblFrontTravel->setText(Text(c, epFrontTravel, travelUnit));
    lblRearTravel->setText(Text(c, epRearTravel, travelUnit));
    // The gauges and percent texts always use euTravelPercent, whatever unit the labels use.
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

    // The battery value is asked for in euTravelPercent, and BatteryPercent takes it as a fraction
    // of full. For example, 0.734 gives 73. FormatBatteryTime(73) works out 7.3 hours and rounds
    // to half hours, so the label reads "73%, 7.5 hour remaining".
    const int battery = BatteryPercent(c.ParamValue(epBatteryVolt, euTravelPercent));
    pgBattery->setValue(battery);
    lblBattery->setText(QStringLiteral("%1%, %2 remaining")
                            .arg(battery)
                            .arg(QString::fromStdString(FormatBatteryTime(static_cast<float>(battery)))));

    ShowLoggerMemory(c);
    ShowLoggingState(c);
    // The address shows as eight upper-case hex digits, zero padded: 0x1A2B shows as 00001A2B.
    lblFlashAddr->setText(QStringLiteral("%1").arg(c.Live.LogAddress, 8, 16, QLatin1Char('0')).toUpper());
    // This is set last, so unitChanged is emitted only once values are on show.
    displayReady_ = true;
}

void TLiveDisplayPanel::ShowLoggerMemory(const TController& c)
{
    lblLogger->setText(QString::fromStdString(LoggerMemoryText(c.LogCapacity, c.Live, c.LogSetup.SamplePeriod)));
}

void TLiveDisplayPanel::ShowLoggingState(const TController& c)
{
    const int state = c.Live.LoggingState;
    // A state outside the list leaves the pointer where it is.
    if (state < 0 || state >= static_cast<int>(StateLabels.size()))
        return;
    QLabel* label = StateLabels[static_cast<size_t>(state)];
    // If the pointer is already at this row's height, the state is current and the highlighting is
    // left alone. At start this holds for state 0, because the pointer and the stopped row both
    // sit at y 62.
    if (label->y() == lblLoggerPointer->y())
        return;
    // Every row is cleared first, so that only the row for the current state stays highlighted.
    for (QLabel* entry : StateLabels)
        SetLabelHighlight(entry, false);
    SetLabelHighlight(label, true);
    lblLoggerPointer->move(lblLoggerPointer->x(), label->y());
}

// ---- Proportional layout ----

void TLiveDisplayPanel::resizeEvent(QResizeEvent*) { panRunStateResize(); }

void TLiveDisplayPanel::panRunStateResize()
{
    // The background is given the whole panel here before the stored layout rescales the other
    // controls.
    Image1->setGeometry(rect());
    layout_.Resize();
}

}  // namespace zkt
