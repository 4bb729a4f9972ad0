/*
 * Builds and runs the hardware configuration dialog: three tabs of edits for logging, suspension
 * and wheels, and g-sensor calibration, plus OK and Cancel. Execute points the form at a
 * controller, loads its configuration through ControllerChanged, and listens to it while the
 * dialog is shown, so live updates refresh the current sensor positions and g readings. Edits flag
 * DataChanged through Modified, except while a load is running; the record and calibration buttons
 * write values kept in members. OK first builds the records as a trial, and only an accepted
 * dialog with changes writes both records to the controller.
 */
#include "ConfigForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <tuple>

#include "AppErrorBox.h"
#include "Named.h"
#include "Prompter.h"
#include "RadioGroupBox.h"

namespace zkt {

namespace {

// Side of the square position pictures in pixels; the calibration buttons show their icons at this
// same size.
constexpr int kPictureSize = 72;

// Indexed by calibration tag 0 to 5, the same index that PositionPicture, btngCal and the second
// index of AccelCal use.
const char* const kPositionCaptions[6] = {"Normal standup position", "Upside down position", "Head up position",
                                          "Head down position",      "Left side position",   "Right side position"};

// A fixed text; named like the form designer names them, Label1, Label2, ...
QLabel* NewLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // The new label already belongs to the window but has no name yet, so the search, which also
    // reaches into group boxes, counts only labels named before it: with Label1 and Label2 present
    // this one becomes Label3.
    const auto named = parent->window()->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Label")));
    label->setObjectName(QStringLiteral("Label") + QString::number(named.size() + 1));
    return label;
}

// The edit's own range; a loaded value may lie outside it (ShowLoaded).
constexpr const char* kMinValue = "MinValue";
constexpr const char* kMaxValue = "MaxValue";

QSpinBox* NewSpin(QWidget* parent, const char* name, int min, int max, int value)
{
    auto* spin = Named(new QSpinBox(parent), name);
    // The designed bounds are kept as properties because ShowLoaded widens the live range, and
    // each later load must start again from them.
    spin->setProperty(kMinValue, min);
    spin->setProperty(kMaxValue, max);
    spin->setRange(min, max);
    spin->setSingleStep(1);
    spin->setValue(value);
    spin->setMinimumWidth(70);
    return spin;
}

// Shows a value as the logger holds it, also outside the edit's range, which then reaches to it
// until the next load: a save gives back what was loaded, or refuses it by name.
void ShowLoaded(QSpinBox* spin, int value)
{
    // Example: an edit built for 10 to 500 that loads 600 gets the range 10 to 600 and shows 600;
    // a later load of 300 narrows it back to 10 to 500, since the properties never change.
    spin->setRange(std::min(value, spin->property(kMinValue).toInt()),
                   std::max(value, spin->property(kMaxValue).toInt()));
    spin->setValue(value);
}

// A value label that keeps room for its widest text.
QLabel* NewValue(QWidget* parent, const char* name)
{
    auto* label = Named(new QLabel(parent), name);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("100.0%  ")));
    return label;
}

QGroupBox* NewGroup(QWidget* parent, const QString& title, const char* name)
{
    return Named(new QGroupBox(title, parent), name);
}

// The bicycle seen from its side: wheels, frame, fork, saddle and bar, in a 100 x 60 box.
void DrawBicycleSide(QPainter& p)
{
    // Both wheels have radius 18 about y 40, so they reach y 58 at the bottom of the box;
    // PositionPicture centres the drawing on its point (50, 32).
    p.drawEllipse(QPointF(22, 40), 18, 18);
    p.drawEllipse(QPointF(78, 40), 18, 18);
    QPainterPath frame;
    frame.moveTo(22, 40);
    frame.lineTo(45, 40);
    frame.lineTo(40, 16);
    frame.lineTo(70, 16);
    frame.lineTo(45, 40);
    // Each moveTo starts a new stroke with no line from the previous point, so the strokes from
    // the rear hub, the front hub, (36, 10) and (40, 16) stay separate pieces.
    frame.moveTo(22, 40);
    frame.lineTo(40, 16);
    frame.moveTo(78, 40);
    frame.lineTo(68, 8);
    frame.lineTo(76, 6);
    frame.moveTo(36, 10);
    frame.lineTo(46, 10);
    frame.moveTo(40, 16);
    frame.lineTo(40, 10);
    p.drawPath(frame);
}

// The bicycle seen from behind: the rear wheel edge on, the saddle and the bar, in a 100 x 60 box.
void DrawBicycleRear(QPainter& p)
{
    // The wheel is an 8-wide rounded bar from y 14 down to y 58, the bar a line across at y 6, a
    // stem joins them at x 50, and the saddle is the shorter line at y 12.
    p.drawRoundedRect(QRectF(46, 14, 8, 44), 4, 4);
    p.drawLine(QPointF(20, 6), QPointF(80, 6));
    p.drawLine(QPointF(50, 6), QPointF(50, 14));
    p.drawLine(QPointF(42, 12), QPointF(58, 12));
}

// The picture of one calibration position: the bicycle in that position over the ground.
QPixmap PositionPicture(int position)
{
    // position must lie in 0 to 5, since it indexes kTurn without a check.
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x60, 0x40), 2));
    // Drawn before any transform, so the ground stays along the bottom of the picture at y 69
    // whatever the rotation.
    p.drawLine(2, kPictureSize - 3, kPictureSize - 2, kPictureSize - 3);
    // Rotation that puts the position's lower side onto the ground.
    static constexpr int kTurn[6] = {0, 180, -90, 90, 90, -90};
    // The transforms act on the drawing in reverse order: its point (50, 32) moves to the origin,
    // the 100 x 60 box shrinks to 60 x 36, it turns, then it lands on the picture's centre (36,
    // 34).
    p.translate(kPictureSize / 2.0, kPictureSize / 2.0 - 2);
    p.rotate(kTurn[position]);
    p.scale(0.6, 0.6);
    p.translate(-50, -32);
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x68), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Tags 0 to 3 turn the side view; the left and right side positions, tags 4 and 5, show the
    // rear view turned by 90 degrees either way.
    if (position < 4)
        DrawBicycleSide(p);
    else
        DrawBicycleRear(p);
    return picture;
}

// The raw value of the channel of a sensor slot; nothing when the slot has no sensor on the
// channel table.
std::optional<uint16_t> SlotRaw(const TController& controller, int slot)
{
    const TSensor* sensor = controller.Sensors[slot].get();
    // The unsigned casts make a negative channel fail the same test as one past the table, since
    // it wraps to a huge value; slot itself must be a valid index into Sensors.
    if (sensor == nullptr || static_cast<uint32_t>(sensor->Channel) >= static_cast<uint32_t>(controller.InputCount()))
        return std::nullopt;
    return controller.GetInputRaw(sensor->Channel);
}

}  // namespace

TfrmConfig::TfrmConfig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("ZKTPro - Hardware configuration"));
    // Every edit must exist before ConnectModified wires its signals.
    CreateComponents();
    ConnectModified();
}

// ---- Building the window ----

void TfrmConfig::CreateComponents()
{
    auto* row = new QHBoxLayout(this);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(CreateLoggingTab(), QStringLiteral("Logging"));
    PageControl1->addTab(CreateWheelsTab(), QStringLiteral("Suspension/Wheels"));
    PageControl1->addTab(CreateGSensorsTab(), QStringLiteral("g sensors"));
    // The tabs take all spare width; the button column keeps its natural size.
    row->addWidget(PageControl1, 1);

    auto* buttons = new QVBoxLayout;
    BitBtn1 = Named(new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(QStringLiteral("Cancel"), this), "BitBtn2");
    // The default button, so Enter goes through BitBtn1Click and its check.
    BitBtn1->setDefault(true);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    row->addLayout(buttons);
    // OK goes through BitBtn1Click, which may refuse and keep the dialog open; Cancel rejects at
    // once.
    connect(BitBtn1, &QPushButton::clicked, this, GuardedSlot([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TfrmConfig::CreateLoggingTab()
{
    auto* page = Named(new QWidget(this), "TabSheet1");
    auto* column = new QVBoxLayout(page);
    rgWrapAround = new TRadioGroupBox(
        "rgWrapAround", QStringLiteral(" Flash full behavior  "),
        {QStringLiteral("Rollover, overwrite older data"), QStringLiteral("Stop logging when Flash is full")}, page);
    // Disabled, so the user cannot change it, yet loads still set it and ControlValues reads it
    // back, which saves the loaded choice unchanged.
    rgWrapAround->setEnabled(false);
    column->addWidget(rgWrapAround);

    cbAutoStartStop = Named(new QCheckBox(QStringLiteral("Auto start/stop logging"), page), "cbAutoStartStop");
    column->addWidget(cbAutoStartStop);
    auto* stall = new QHBoxLayout;
    stall->setContentsMargins(20, 0, 0, 0);
    stall->addWidget(NewLabel(page, QStringLiteral("stop logging after")));
    edStalledTime = NewSpin(page, "edStalledTime", 1, 5, 1);
    stall->addWidget(edStalledTime);
    stall->addWidget(NewLabel(page, QStringLiteral("minutes of not moving")));
    stall->addStretch(1);
    column->addLayout(stall);

    QStringList rates;
    for (int rate : kDataRatesHz)
        rates << QString::number(rate) + QStringLiteral(" Hz");
    rgDataRate = new TRadioGroupBox("rgDataRate", QStringLiteral(" Data rate "), rates, page);
    // The chosen index itself is saved as DataRate, so the order of kDataRatesHz is the order of
    // the stored values.
    rgDataRate->SetItemIndex(0);
    column->addWidget(rgDataRate);
    column->addStretch(1);
    return page;
}

QWidget* TfrmConfig::CreateWheelsTab()
{
    auto* page = Named(new QWidget(this), "TabSheet2");
    auto* grid = new QGridLayout(page);

    // Builds one suspension group and hands its widgets back as a tuple for std::tie to store in
    // the members; travel runs 10 to 500 mm and starts at the design value, 254 front and 150
    // rear.
    auto suspension = [&](const QString& title, const char* name, const char* travel, const char* offset,
                          const char* current, const char* record, int design) {
        QGroupBox* group = NewGroup(page, title, name);
        auto* rows = new QGridLayout(group);
        rows->addWidget(NewLabel(group, QStringLiteral("Total travel (mm)")), 0, 0);
        QSpinBox* spin = NewSpin(group, travel, 10, 500, design);
        rows->addWidget(spin, 0, 1);
        rows->addWidget(NewLabel(group, QStringLiteral("Sensor position at full extension")), 1, 0);
        QLabel* offsetLabel = NewValue(group, offset);
        rows->addWidget(offsetLabel, 1, 1);
        rows->addWidget(NewLabel(group, QStringLiteral("Current sensor position:")), 2, 0);
        QLabel* currentLabel = NewValue(group, current);
        rows->addWidget(currentLabel, 2, 1);
        auto* button = Named(new QPushButton(QStringLiteral("Record as value at full extension"), group), record);
        // Stays disabled until the first live values arrive in ControllerChanged, so nothing is
        // recorded before a reading exists.
        button->setEnabled(false);
        rows->addWidget(button, 3, 0, 1, 2);
        return std::tuple{group, spin, offsetLabel, currentLabel, button};
    };
    QGroupBox* front;
    QGroupBox* rear;
    std::tie(front, edFrontTravel, lblFrontOffset, lblCurrentFrontPos, btnRecordFront) =
        suspension(QStringLiteral(" Front suspension "), "GroupBox1", "edFrontTravel", "lblFrontOffset",
                   "lblCurrentFrontPos", "btnRecordFront", 254);
    std::tie(rear, edRearTravel, lblRearOffset, lblCurrentRearPos, btnRecordRear) =
        suspension(QStringLiteral(" Rear suspension "), "GroupBox2", "edRearTravel", "lblRearOffset",
                   "lblCurrentRearPos", "btnRecordRear", 150);
    grid->addWidget(front, 0, 0);
    grid->addWidget(rear, 0, 1);

    // Same pattern for a wheel: diameter 5 to 50 inches starting at 26, teeth 1 to 60 starting at
    // 8.
    auto wheel = [&](const QString& title, const char* name, const char* diameter, const char* teeth) {
        QGroupBox* group = NewGroup(page, title, name);
        auto* rows = new QGridLayout(group);
        rows->addWidget(NewLabel(group, QStringLiteral("Diameter (inches)")), 0, 0);
        QSpinBox* diameterSpin = NewSpin(group, diameter, 5, 50, 26);
        rows->addWidget(diameterSpin, 0, 1);
        rows->addWidget(NewLabel(group, QStringLiteral("Number of teeth")), 1, 0);
        QSpinBox* teethSpin = NewSpin(group, teeth, 1, 60, 8);
        rows->addWidget(teethSpin, 1, 1);
        return std::tuple{group, diameterSpin, teethSpin};
    };
    QGroupBox* frontWheel;
    QGroupBox* rearWheel;
    std::tie(frontWheel, edFrontDiameter, edNFront) =
        wheel(QStringLiteral(" Front wheel "), "GroupBox3", "edFrontDiameter", "edNFront");
    std::tie(rearWheel, edRearDiameter, edNRear) =
        wheel(QStringLiteral(" Rear wheel "), "GroupBox4", "edRearDiameter", "edNRear");
    grid->addWidget(frontWheel, 1, 0);
    grid->addWidget(rearWheel, 1, 1);
    // An empty stretching third row keeps both rows of groups at the top.
    grid->setRowStretch(2, 1);

    // Connected only now, because the buttons exist only after the lambdas above have run.
    connect(btnRecordFront, &QPushButton::clicked, this, GuardedSlot([this] { btnRecordFrontClick(); }));
    connect(btnRecordRear, &QPushButton::clicked, this, GuardedSlot([this] { btnRecordRearClick(); }));
    return page;
}

QWidget* TfrmConfig::CreateGSensorsTab()
{
    auto* page = Named(new QWidget(this), "TabSheet3");
    auto* column = new QVBoxLayout(page);
    column->addWidget(NewLabel(page, QStringLiteral("Current sensor values (g):")));
    auto* values = new QGridLayout;
    values->setContentsMargins(20, 0, 0, 0);
    const char* axes[] = {"X", "Y", "Z"};
    const char* names[] = {"lblXg", "lblYg", "lblZg"};
    // Pointers to the members, so the loop below fills lblXg, lblYg and lblZg.
    QLabel** labels[] = {&lblXg, &lblYg, &lblZg};
    for (int a = 0; a < 3; ++a) {
        values->addWidget(NewLabel(page, QLatin1String(axes[a])), 0, a, Qt::AlignHCenter);
        *labels[a] = NewValue(page, names[a]);
        (*labels[a])->setAlignment(Qt::AlignCenter);
        values->addWidget(*labels[a], 1, a);
    }
    // A stretching fourth column keeps the three values packed to the left.
    values->setColumnStretch(3, 1);
    column->addLayout(values);

    for (const char* text : {"Hold the bicycle with ZKT Logger attached to it in one of the position below, then "
                             "click on the corresponding image.",
                             "Do this for each position, in any order."}) {
        QLabel* label = NewLabel(page, QLatin1String(text));
        label->setWordWrap(true);
        column->addWidget(label);
    }

    auto* positions = new QGridLayout;
    // Six buttons in two rows of three: tag 4 lands at row 1, column 1; each click passes its own
    // tag, captured by value.
    for (int tag = 0; tag < 6; ++tag) {
        auto* button = new QToolButton(page);
        button->setObjectName(QStringLiteral("btngCal") + QString::number(tag));
        button->setIcon(PositionPicture(tag));
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        button->setText(QLatin1String(kPositionCaptions[tag]));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        positions->addWidget(button, tag / 3, tag % 3);
        connect(button, &QToolButton::clicked, this, GuardedSlot([this, tag] { btngCalClick(tag); }));
        btngCal[static_cast<size_t>(tag)] = button;
    }
    column->addLayout(positions);
    column->addStretch(1);
    return page;
}

void TfrmConfig::ConnectModified()
{
    // valueChanged also fires when a load sets a value, which is why Modified looks at Loading;
    // the check box uses clicked, which fires only for the user.
    for (QSpinBox* spin :
         {edStalledTime, edFrontTravel, edRearTravel, edFrontDiameter, edRearDiameter, edNFront, edNRear})
        connect(spin, &QSpinBox::valueChanged, this, [this] { Modified(); });
    for (TRadioGroupBox* group : {rgWrapAround, rgDataRate})
        connect(group, &TRadioGroupBox::clicked, this, [this] { Modified(); });
    connect(cbAutoStartStop, &QCheckBox::clicked, this, [this] { Modified(); });
}

// ---- Interfaces ----

bool TfrmConfig::Execute(TController& controller)
{
    // Kept for the calibration and OK handlers, which read from the controller while the dialog is
    // open.
    Controller = &controller;
    ControllerChanged(controller, cfConnection);
    // Reset after the load, so a change left over from an earlier Execute does not cause a save.
    DataChanged = false;
    // Added only after the load; it comes off again on both the normal and the throwing path, so
    // the controller does not keep this form as a listener after the call.
    controller.AddListener(this);
    bool saved = false;
    try {
        // Saves only when the dialog was accepted and something changed; an accepted dialog
        // without changes returns false.
        if (Prompter().ShowModal(*this) == QDialog::Accepted && DataChanged) {
            SaveToController(controller);
            saved = true;
        }
    } catch (...) {
        controller.RemoveListener(this);
        throw;
    }
    controller.RemoveListener(this);
    return saved;
}

void TfrmConfig::LoadFromController(TController& controller)
{
    // Set for the whole load, so the valueChanged signals from ShowLoaded do not count as user
    // changes.
    Loading = true;
    setWindowTitle(QStringLiteral("ZKTPro - Hardware configuration"));
    const TConfigValues values = LoadConfigValues(controller.Config, controller.LogSetup);
    ShowLoaded(edNFront, values.NFront);
    ShowLoaded(edNRear, values.NRear);
    ShowLoaded(edFrontDiameter, values.FrontDiameter);
    ShowLoaded(edRearDiameter, values.RearDiameter);
    ShowLoaded(edFrontTravel, values.FrontTravel);
    ShowLoaded(edRearTravel, values.RearTravel);
    // The full-extension raw values and the calibration table have no edits; they live in members
    // until ControlValues copies them back.
    FrontFullRaw = values.FrontFullRaw;
    RearFullRaw = values.RearFullRaw;
    // AccelCal holds 18 values, three axes by six positions, copied as one flat block.
    std::copy(&values.AccelCal[0][0], &values.AccelCal[0][0] + 18, &AccelCal[0][0]);
    lblFrontOffset->setText(QString::fromStdString(OffsetText(FrontFullRaw)));
    lblRearOffset->setText(QString::fromStdString(OffsetText(RearFullRaw)));
    // Index 0 is rollover and 1 stops logging, the order of the group's captions.
    rgWrapAround->SetItemIndex(values.Rollover ? 0 : 1);
    cbAutoStartStop->setChecked(values.AutoStartStop);
    ShowLoaded(edStalledTime, values.StalledTime);
    rgDataRate->SetItemIndex(values.DataRate);
    Loading = false;
}

TConfigValues TfrmConfig::ControlValues() const
{
    // Mirrors LoadFromController field for field; values without an edit come from the members set
    // by loads, record clicks and calibration clicks.
    TConfigValues values;
    values.NFront = edNFront->value();
    values.NRear = edNRear->value();
    values.FrontDiameter = edFrontDiameter->value();
    values.RearDiameter = edRearDiameter->value();
    values.FrontTravel = edFrontTravel->value();
    values.RearTravel = edRearTravel->value();
    values.FrontFullRaw = FrontFullRaw;
    values.RearFullRaw = RearFullRaw;
    std::copy(&AccelCal[0][0], &AccelCal[0][0] + 18, &values.AccelCal[0][0]);
    values.Rollover = rgWrapAround->ItemIndex() == 0;
    values.AutoStartStop = cbAutoStartStop->isChecked();
    values.StalledTime = edStalledTime->value();
    values.DataRate = rgDataRate->ItemIndex();
    return values;
}

void TfrmConfig::SaveToController(TController& controller)
{
    // Both records first: a refusal must leave the controller and its update count untouched.
    const TConfigRecords records = SaveConfigValues(ControlValues(), {controller.Config, controller.LogSetup});
    // One bracket: it burns once for both changes, then notifies.
    const TControllerUpdate update(controller);
    controller.SetConfigRecord(records.Config);
    controller.SetLogSetup(records.LogSetup);
}

void TfrmConfig::ControllerChanged(TController& sender, uint8_t flags)
{
    // The flags are a bit mask; one call may both reload and refresh live values, and reloads
    // first.
    if (flags & cfConnection)
        LoadFromController(sender);
    if (flags & cfLiveValues) {
        // value_or keeps the last reading when the slot has no sensor on the channel table, so the
        // label and a later record use that older value.
        CurrentFrontRaw = SlotRaw(sender, slotFrontTravel).value_or(CurrentFrontRaw);
        CurrentRearRaw = SlotRaw(sender, slotRearTravel).value_or(CurrentRearRaw);
        // Enabled on the first live update; before one arrives the current raw values have not
        // been read from the controller.
        btnRecordFront->setEnabled(true);
        btnRecordRear->setEnabled(true);
        lblCurrentFrontPos->setText(QString::fromStdString(OffsetText(CurrentFrontRaw)));
        lblCurrentRearPos->setText(QString::fromStdString(OffsetText(CurrentRearRaw)));
        const std::pair<QLabel*, uint8_t> accels[] = {{lblXg, epXAccel}, {lblYg, epYAccel}, {lblZg, epZAccel}};
        for (const auto& [label, param] : accels) {
            // A model without accelerometers leaves the label; a listener must not fail here.
            float value;
            if (sender.TryGetParamValue(param, value) == TParamStatus::Ok)
                label->setText(QString::fromStdString(FormatFixed(value, 2, 15) + " g"));
        }
    }
}

// ---- Handlers ----

void TfrmConfig::Modified()
{
    // Loads set values through the same edits, so only changes outside LoadFromController mark the
    // form changed.
    if (!Loading)
        DataChanged = true;
}

void TfrmConfig::btnRecordFrontClick()
{
    // Copies the newest live reading; no edit changes here, so no signal would mark the form
    // changed and the flag is set directly.
    FrontFullRaw = CurrentFrontRaw;
    DataChanged = true;
    lblFrontOffset->setText(QString::fromStdString(OffsetText(FrontFullRaw)));
}

void TfrmConfig::btnRecordRearClick()
{
    RearFullRaw = CurrentRearRaw;
    DataChanged = true;
    lblRearOffset->setText(QString::fromStdString(OffsetText(RearFullRaw)));
}

void TfrmConfig::btngCalClick(int tag)
{
    // Counts as a change even without a controller; with one, slots 0 to 2 give raw values stored
    // in column tag of AccelCal, and an axis whose slot has no sensor keeps its earlier value.
    Modified();
    if (Controller == nullptr)
        return;
    for (int k = 0; k < 3; ++k)
        if (const auto raw = SlotRaw(*Controller, k))
            AccelCal[k][tag] = *raw;
}

void TfrmConfig::BitBtn1Click()
{
    // A change whose records the logger cannot hold is refused here, with the dialog still open.
    if (DataChanged && Controller != nullptr) {
        // A trial build whose records are thrown away; only its refusal matters. Any other
        // exception leaves this handler without accepting, so the dialog stays open.
        try {
            SaveConfigValues(ControlValues(), {Controller->Config, Controller->LogSetup});
        } catch (const EConfigRange& e) {
            Prompter().Message(this, QMessageBox::Warning, windowTitle(), QString::fromStdString(e.what()));
            return;
        }
    }
    // Reached without a trial when nothing changed; Execute then skips the save as well.
    accept();
}

}  // namespace zkt
