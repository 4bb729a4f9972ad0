/*
 * Builds the modal dialog for the analysis settings and runs it. Execute fills the spin boxes and
 * the check box from a TAnalysisConfig, shows the dialog and writes the edited values back only
 * after OK, a change to a control and a result that differs from the input. Every value change
 * sets FModified. An OK close passes through done and FormCloseQuery, which keeps the dialog open
 * while CheckLimits reports a violation.
 */
#include "ConfigureForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

#include "DialogButtons.h"
#include "Named.h"
#include "Prompter.h"

namespace zkt {

namespace {

QSpinBox* SpinEdit(QWidget* parent, const char* name)
{
    // The full int range leaves every bound to CheckLimits at close, so the spin box itself clamps
    // no typed value.
    auto* edit = Named(new QSpinBox(parent), name);
    // Whole numbers without limits, step 1.
    edit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    edit->setMinimumWidth(72);
    edit->setMaximumWidth(100);
    return edit;
}

QGroupBox* LimitGroup(QWidget* parent, const QString& title, QSpinBox* soft, QSpinBox* hard)
{
    // A caption and a two-row form for one side's soft and hard bottoming limits.
    auto* group = new QGroupBox(title, parent);
    auto* form = new QFormLayout(group);
    form->addRow("Soft limit  %", soft);
    form->addRow("Hard limit  %", hard);
    return group;
}

}  // namespace

TfrmConfigure::TfrmConfigure()
{
    setObjectName("frmConfigure");
    setWindowTitle("ZKTView - Configuration");
    // A fixed border without system menu: no close button, only the buttons below close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    edFrontSoftLimit = SpinEdit(this, "edFrontSoftLimit");
    edFrontHardLimit = SpinEdit(this, "edFrontHardLimit");
    edRearSoftLimit = SpinEdit(this, "edRearSoftLimit");
    edRearHardLimit = SpinEdit(this, "edRearHardLimit");
    edFRMaxRatio = SpinEdit(this, "edFRMaxRatio");
    edMinSpeed = SpinEdit(this, "edMinSpeed");
    edMaxDecel = SpinEdit(this, "edMaxDecel");
    cbInvertedSuspension = Named(new QCheckBox("Show inverted suspension travel ", this), "cbInvertedSuspension");

    auto* bottoming = new QGroupBox(" Bottoming ", this);
    auto* sides = new QHBoxLayout(bottoming);
    sides->addWidget(LimitGroup(bottoming, " Front ", edFrontSoftLimit, edFrontHardLimit));
    sides->addWidget(LimitGroup(bottoming, " Rear ", edRearSoftLimit, edRearHardLimit));

    auto* wheelLock = new QGroupBox(" Wheel lock ", this);
    auto* lock = new QFormLayout(wheelLock);
    lock->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    lock->addRow("Front-Rear max speed ratio %", edFRMaxRatio);
    lock->addRow("Minimum speed km/h", edMinSpeed);
    lock->addRow("Max deceleration km/h/s", edMaxDecel);

    QDialogButtonBox* buttons = OkCancelButtons(*this, BitBtn1, BitBtn2);

    auto* column = new QVBoxLayout(this);
    column->addWidget(bottoming);
    column->addWidget(wheelLock);
    column->addWidget(cbInvertedSuspension);
    column->addWidget(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // valueChanged also fires for setValue, so filling the controls marks the dialog modified;
    // Execute clears the flag afterwards. The check box uses clicked, which comes only from the
    // user, so setChecked never sets the flag.
    for (QSpinBox* edit :
         {edFrontSoftLimit, edFrontHardLimit, edRearSoftLimit, edRearHardLimit, edFRMaxRatio, edMinSpeed, edMaxDecel})
        connect(edit, &QSpinBox::valueChanged, this, [this] { edMinSpeedChange(); });
    connect(cbInvertedSuspension, &QCheckBox::clicked, this, [this] { edMinSpeedChange(); });
}

bool TfrmConfigure::Execute(TAnalysisConfig& Config)
{
    // The dialog lives only for this call, and every field is reset from Config.
    TfrmConfigure dialog;
    dialog.SetControls(AnalysisControls(Config));
    // Cleared after SetControls, because loading values that differ from the spin boxes' defaults
    // has already set the flag.
    dialog.FModified = false;
    // Cancel, or OK with no control touched, leaves Config as it was.
    if (Prompter().ShowModal(dialog) != QDialog::Accepted || !dialog.FModified)
        return false;
    const TAnalysisConfig edited = AnalysisFromControls(dialog.Controls());
    // A value changed and then changed back produces an equal config, which also counts as no
    // change.
    if (SameAnalysisConfig(edited, Config))
        return false;
    Config = edited;
    return true;
}

void TfrmConfigure::SetControls(const TAnalysisControls& controls)
{
    edFrontSoftLimit->setValue(controls.FrontSoftLimit);
    edFrontHardLimit->setValue(controls.FrontHardLimit);
    edRearSoftLimit->setValue(controls.RearSoftLimit);
    edRearHardLimit->setValue(controls.RearHardLimit);
    edFRMaxRatio->setValue(controls.FRMaxRatio);
    edMinSpeed->setValue(controls.MinSpeed);
    edMaxDecel->setValue(controls.MaxDecel);
    cbInvertedSuspension->setChecked(controls.InvertedSuspension);
}

TAnalysisControls TfrmConfigure::Controls() const
{
    return {edFrontSoftLimit->value(), edFrontHardLimit->value(),
            edRearSoftLimit->value(),  edRearHardLimit->value(),
            edFRMaxRatio->value(),     edMinSpeed->value(),
            edMaxDecel->value(),       cbInvertedSuspension->isChecked()};
}

void TfrmConfigure::edMinSpeedChange() { FModified = true; }

// Cancel leaves the settings as they were, so it has nothing to check.
void TfrmConfigure::done(int Result)
{
    // Rejected closes without a check. Accepted closes only when FormCloseQuery finds no
    // violation.
    if (Result == QDialog::Rejected || FormCloseQuery())
        QDialog::done(Result);
}

bool TfrmConfigure::FormCloseQuery()
{
    // Checks what the controls show now, not the config the dialog was filled from.
    const std::optional<TLimitViolation> violation = CheckLimits(Controls());
    if (!violation)
        return true;
    Prompter().Message(this, QMessageBox::Critical, "Error", QString::fromStdString(violation->Message));
    (violation->Focus == TLimitField::FrontHardLimit ? edFrontHardLimit : edRearHardLimit)->setFocus();
    return false;
}

}  // namespace zkt
