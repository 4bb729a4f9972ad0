/*
 * Builds the firmware update window by hand in Qt, with a half-second timer that probes the
 * transport while the window is idle. The timer's probes and the probes of a programming run both
 * update the same labels through ShowProbe. During a run, SetRunning stops the timer and locks the
 * controls. ShowProgress pumps events between rows, so the window repaints and the Close button
 * still reacts, and done turns a close during the run into a flag that btnProgramFlashClick acts
 * on once the run returns. The chosen file name is read from, and written back to, the Flash
 * section of the settings file.
 */
#include "FlashForm.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "AppErrorBox.h"
#include "HexParser.h"
#include "KvGlobals.h"
#include "Named.h"
#include "Prompter.h"

namespace zkt {

namespace {

constexpr int kProbeIntervalMs = 500;

// A hidden widget keeps its place, so that showing it moves nothing.
template <typename W>
W* Keeping(W* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    // Without it the layout reflows each time the blinking dot or the run's widgets hide or show.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

QPushButton* Button(const QString& text, const char* name)
{
    auto* button = Named(new QPushButton(text), name);
    // In a dialog a push button is auto-default and would take Enter while it has focus; these
    // buttons do not.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TfrmFlash::TfrmFlash(ICommChannelPtr comm, QWidget* parent) : QDialog(parent)
{
    // Without a transport Update stays empty: the window opens, but the timer does nothing and
    // Program stays disabled.
    if (comm)
        Update.emplace(std::move(comm));
    setObjectName("frmFlash");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Trelwin - Firmware Update Utility v1.2");
    // No maximize button; the size is fixed anyway in CreateComponents.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    CreateComponents();
    FormCreate();
}

void TfrmFlash::Execute(ICommChannelPtr comm, QWidget* parent)
{
    // The QPointer turns null once the window has freed itself on close, and deleting null does
    // nothing.
    QPointer<TfrmFlash> form = new TfrmFlash(std::move(comm), parent);
    Prompter().ShowModal(*form);
    // A window that was closed freed itself; one that was only hidden goes here.
    delete form.data();
}

void TfrmFlash::CreateComponents()
{
    lblConnectId = Named(new QLabel, "lblConnectId");
    lblConnectedFlash = Keeping(Named(new QLabel, "lblConnectedFlash"));
    lblConnectedFlash->setFixedSize(12, 12);
    // A 12 by 12 square with a 6-pixel radius draws as a round green dot.
    lblConnectedFlash->setStyleSheet("background-color: #00C000; border-radius: 6px;");
    lblConnectedFlash->hide();

    btnSelectFile = Button("Select File ...", "btnSelectFile");
    lblFileName = Named(new QLabel, "lblFileName");
    lblFileName->setWordWrap(true);
    lblFileName->setAutoFillBackground(true);
    lblFileName->setStyleSheet("background-color: white; padding: 2px;");
    // Room for two wrapped lines of the path plus the padding.
    lblFileName->setMinimumHeight(2 * fontMetrics().height() + 6);
    // Ignored horizontally, so a long path wraps instead of widening the fixed-size window.
    lblFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    btnProgramFlash = Button("Program", "btnProgramFlash");
    btnProgramFlash->setEnabled(false);
    lblID = Keeping(Named(new QLabel("Read ID"), "lblID"));
    // Wide enough for the 16 hex digits of an identification.
    lblID->setMinimumWidth(fontMetrics().horizontalAdvance("0123456789ABCDEF") + 4);
    lblID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblID->setCursor(Qt::PointingHandCursor);
    lblID->setToolTip("Read the bootloader's identification");
    // Clicks on the label reach lblIDClick through eventFilter.
    lblID->installEventFilter(this);
    lblID->hide();
    pbProgress = Keeping(Named(new QProgressBar, "pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->hide();
    lblProgramProgress = Keeping(Named(new QLabel, "lblProgramProgress"));
    lblProgramProgress->setMinimumWidth(fontMetrics().horizontalAdvance("Programming...") + 4);
    lblProgramProgress->hide();

    memoLog = Named(new QPlainTextEdit, "memoLog");
    memoLog->setReadOnly(true);
    memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BitBtn1 = Button("Close", "BitBtn1");

    timConnect = Named(new QTimer(this), "timConnect");
    timConnect->setInterval(kProbeIntervalMs);

    // The two command buttons line up in one column.
    const int buttonWidth = std::max(btnSelectFile->sizeHint().width(), btnProgramFlash->sizeHint().width());
    btnSelectFile->setMinimumWidth(buttonWidth);
    btnProgramFlash->setMinimumWidth(buttonWidth);

    auto* connection = new QHBoxLayout;
    connection->addWidget(lblConnectId, 1);
    connection->addWidget(lblConnectedFlash);
    auto* file = new QHBoxLayout;
    file->addWidget(btnSelectFile, 0, Qt::AlignTop);
    file->addWidget(lblFileName, 1);
    auto* program = new QHBoxLayout;
    program->addWidget(btnProgramFlash);
    program->addWidget(lblProgramProgress);
    program->addWidget(pbProgress, 1);
    program->addWidget(lblID);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    auto* form = new QVBoxLayout(this);
    form->addLayout(connection);
    form->addLayout(file);
    form->addLayout(program);
    form->addWidget(memoLog, 1);
    form->addLayout(bottom);
    // A fixed border: the design size, or more when the fonts need it.
    setFixedSize(sizeHint().expandedTo(QSize(451, 339)));

    connect(timConnect, &QTimer::timeout, this, &TfrmFlash::timConnectTimer);
    connect(btnSelectFile, &QPushButton::clicked, this, GuardedSlot([this](bool) { btnSelectFileClick(); }));
    connect(btnProgramFlash, &QPushButton::clicked, this, GuardedSlot([this](bool) { btnProgramFlashClick(); }));
    // Closing goes through done, so a click during a run only sets closeRequested_.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFlash::FormCreate()
{
    if (SettingsIni)
        lblFileName->setText(QString::fromStdString(SettingsIni->ReadString("Flash", "File", "")));
    lblConnectId->setText(Update ? "Looking for the logger on " + PortName() : "No communication channel");
    // The timer starts even without a transport; timConnectTimer then returns at once.
    timConnect->start();
}

void TfrmFlash::FormClose()
{
    if (SettingsIni)
        SettingsIni->WriteString("Flash", "File", lblFileName->text().toStdString());
}

void TfrmFlash::done(int result)
{
    // During a run the close only sets the flag, and btnProgramFlashClick closes the window once
    // Program has returned.
    if (running_) {
        closeRequested_ = true;
        return;
    }
    // Stopped first, so no probe runs while the settings are written and the window closes.
    timConnect->stop();
    FormClose();
    QDialog::done(result);
}

bool TfrmFlash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblID && event->type() == QEvent::MouseButtonRelease) {
        Guarded([this] { lblIDClick(); });
        // The release is consumed, so the label gets no other handling of it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Needs Update, which every caller checks first.
QString TfrmFlash::PortName() const { return QString::fromStdString(Update->Comm()->GetPortName()); }

void TfrmFlash::timConnectTimer()
{
    if (!isEnabled() || !Update)
        return;
    Update->Probe();
    ShowProbe();
}

void TfrmFlash::ShowProbe()
{
    if (Update->Answered()) {
        lblConnectId->setText(QString::fromStdString(Cp1252ToUtf8(Update->LastProbe())) + " on " + PortName());
        // Toggling on each answered probe makes the dot blink, one phase per 500 ms tick.
        lblConnectedFlash->setVisible(!lblConnectedFlash->isVisible());
        btnProgramFlash->setEnabled(!lblFileName->text().isEmpty());
    } else {
        lblConnectedFlash->hide();
        lblConnectId->setText("No Ecu on " + PortName());
        btnProgramFlash->setEnabled(false);
    }
    // The clickable identification label is offered only while the bootloader answers.
    lblID->setVisible(Update->InBootloader());
}

void TfrmFlash::btnSelectFileClick()
{
    // No probe while the user chooses.
    timConnect->stop();
    const std::optional<QString> fileName =
        Prompter().OpenFileName(this, "Open", lblFileName->text(), "HEX files (*.hex);;All files (*)");
    timConnect->start();
    if (!fileName)
        return;
    // Stored as an absolute path, which is what FormClose writes back.
    lblFileName->setText(QFileInfo(*fileName).absoluteFilePath());
    // Until the next probe, Program is enabled only if the last probe found the bootloader.
    btnProgramFlash->setEnabled(Update && Update->InBootloader());
}

void TfrmFlash::lblIDClick()
{
    const TBootloaderId id = Update->ReadBootloaderId();
    // 16 hex digits, zero-padded and upper case: a Value of 0x1A shows as 000000000000001A.
    lblID->setText(QString("%1").arg(id.Value, 16, 16, QChar('0')).toUpper());
    // The value is already shown when BootloaderError throws "Error", and the throw leaves through
    // Guarded in eventFilter.
    if (!id.EchoRight)
        BootloaderError();
}

void TfrmFlash::btnUserBootClick() { Update->SwitchMode(); }

void TfrmFlash::Log(const QString& text)
{
    QString lines = text;
    // A text starting with a carriage return therefore starts a new line, and " Done\r" finishes
    // the line of the step before it.
    lines.replace('\r', '\n');
    // The text goes at the end wherever the user has clicked or selected.
    memoLog->moveCursor(QTextCursor::End);
    memoLog->insertPlainText(lines);
    memoLog->verticalScrollBar()->setValue(memoLog->verticalScrollBar()->maximum());
    // Between the exchanges of a run no events are handled: show each step at once.
    memoLog->repaint();
}

void TfrmFlash::btnProgramFlashClick()
{
    if (!Update)
        return;
    memoLog->clear();
    const QString fileName = lblFileName->text();
    try {
        // The callback never refuses, so the run cannot end as Stopped; a close during the run is
        // deferred instead.
        const TFlashResult result = Update->Program(fileName.toStdString(), [&](const TFlashProgress& progress) {
            ShowProgress(progress, fileName);
            return true;
        });
        if (result == TFlashResult::NoBootloader)
            Log("\r Error: cannot enter BootLoader mode\r");
    } catch (const std::exception& e) {
        // A refused file left the logger as it was; a failed run leaves it in its bootloader,
        // where the next probe finds it.
        Log("\rError: " + QString::fromStdString(e.what()));
    }
    // running_ is set only at the Programming stage, so a run that failed earlier has nothing to
    // undo.
    if (running_)
        SetRunning(false);
    // A close asked for during the run is carried out now that running_ is false.
    if (closeRequested_)
        done(QDialog::Rejected);
}

void TfrmFlash::ShowProgress(const TFlashProgress& progress, const QString& fileName)
{
    switch (progress.Stage) {
    case TFlashStage::Connecting: Log("Connecting to NRV BootLoader..."); return;
    // Refreshes the connection labels with the probe the run has just made; this and the other
    // stages that return pump no events.
    case TFlashStage::Probed: ShowProbe(); return;
    case TFlashStage::Connected:
    case TFlashStage::SwitchedBack: Log(" Done\r"); return;
    case TFlashStage::Programming:
        lblProgramProgress->setText("Programming...");
        Log("Programming...");
        // The controls lock and the probe timer stops only here, after the bootloader has
        // answered.
        SetRunning(true);
        break;
    case TFlashStage::RowProgrammed:
    // Verifying has no reset of its own: its first row reports 0 again.
    case TFlashStage::RowVerified: pbProgress->setValue(progress.Percent); break;
    case TFlashStage::Verifying:
        Log(" Done\r");
        lblProgramProgress->setText("Verifying...");
        Log("Verifying...");
        break;
    case TFlashStage::SwitchingBack:
        Log(" Done\r");
        Log("\rSuccessfully programmed unit with file \"" + QFileInfo(fileName).fileName() + "\"");
        Log("\rSwitching to user application...");
        break;
    }
    // The window stays responsive between the rows.
    QApplication::processEvents();
}

void TfrmFlash::SetRunning(bool running)
{
    running_ = running;
    // Reset both when a run starts and when it ends.
    pbProgress->setValue(0);
    pbProgress->setVisible(running);
    lblProgramProgress->setVisible(running);
    btnProgramFlash->setEnabled(!running);
    memoLog->setEnabled(!running);
    btnSelectFile->setEnabled(!running);
    if (running) {
        // The override cursor is pushed once per run and popped by the matching SetRunning(false).
        QApplication::setOverrideCursor(Qt::WaitCursor);
        timConnect->stop();
    } else {
        QApplication::restoreOverrideCursor();
        // Probing resumes after the run and finds the logger either in its application again or
        // still in its bootloader.
        timConnect->start();
    }
}

}  // namespace zkt
