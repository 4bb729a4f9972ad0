/*
 * Builds the narrow tool column and keeps the recording state. Recording mirrors btnRecord,
 * RecordStart is the tick at which the buffer's time base begins, and each RecordLiveSample
 * appends the controller's live sample stamped against it. Clear empties the buffer and restarts
 * the time base.
 */
#include "RecordingPanel.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "AppErrorBox.h"
#include "ECUClasses.h"
#include "Ecu1Widgets.h"
#include "LiveTexts.h"
#include "ToolPictures.h"

namespace zkt {

TRecordingPanel::TRecordingPanel(TTickSource tickCount, QWidget* parent) : QWidget(parent), tickCount_(tickCount)
{
    setObjectName(QStringLiteral("panDataLog"));
    setFixedWidth(kWidth);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 4, 1, 4);
    column->setSpacing(4);
    shpRun = Named(new TShape(QColor(0, 200, 0), this), "shpRun");
    shpRun->setFixedSize(14, 14);
    btnShowRecorded = NewToolButton(this, "btnShowRecorded");
    btnShowRecorded->setIcon(ViewRecordedGlyph());
    btnShowRecorded->setIconSize(QSize(22, 22));
    btnShowRecorded->setToolTip(QStringLiteral("View recorded data graphically"));
    btnClearLog = NewToolButton(this, "btnClearLog");
    btnClearLog->setText(QStringLiteral("Clear"));
    btnRecord = NewToolButton(this, "btnRecord");
    btnRecord->setToolTip(QStringLiteral("Log running data"));
    btnRecord->setCheckable(true);
    // The button is checked, disabled and hidden, so the user cannot change it, and the
    // constructor's call to btnRecordClick sets Recording to true.
    btnRecord->setChecked(true);  // recording is always on
    btnRecord->setEnabled(false);
    btnRecord->hide();
    column->addWidget(shpRun, 0, Qt::AlignHCenter);
    column->addWidget(btnShowRecorded, 0, Qt::AlignHCenter);
    column->addWidget(btnClearLog, 0, Qt::AlignHCenter);
    column->addWidget(btnRecord, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(btnShowRecorded, &QToolButton::clicked, this, [this] { emit showRecorded(); });
    connect(btnClearLog, &QToolButton::clicked, this, GuardedSlot([this] { btnClearLogClick(); }));
    connect(btnRecord, &QToolButton::clicked, this, GuardedSlot([this] { btnRecordClick(); }));
    // Run once here so that Recording takes the button's state and the empty buffer's time base
    // starts at construction.
    btnRecordClick();
}

// Toggles whatever the connection state; ShowConnected sets the dot directly instead.
void TRecordingPanel::Blink() { shpRun->SetLit(!shpRun->IsLit()); }

void TRecordingPanel::ShowConnected(bool connected) { shpRun->SetLit(connected); }

void TRecordingPanel::btnRecordClick()
{
    Recording = btnRecord->isChecked();
    // The time base restarts only on an empty buffer, so toggling while samples are held keeps
    // their stamps on one continuous scale.
    if (recordBuffer_.Count() == 0)
        RecordStart = tickCount_();
}

void TRecordingPanel::btnClearLogClick()
{
    recordBuffer_.Clear();
    // After a Clear, new samples are stamped from this moment on, starting near zero.
    RecordStart = tickCount_();
}

void TRecordingPanel::RecordLiveSample(const TController& controller)
{
    if (!Recording)
        return;
    TLogSample sample = controller.LiveSample();
    // The stamp is measured from RecordStart, not from the clock's own zero.
    sample.Tick = RecordTick(tickCount_(), RecordStart);
    recordBuffer_.Add(sample);
}

}  // namespace zkt
