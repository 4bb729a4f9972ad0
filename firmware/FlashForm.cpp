#include "FlashForm.h"

#include <algorithm>
#include <optional>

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
#include "EcuCommands.h"
#include "KvGlobals.h"
#include "Prompter.h"
#include "Streams.h"

namespace zkt {

namespace {

constexpr int kProbeIntervalMs = 500;
constexpr int kRunReadTimeoutMs = 2000;
constexpr int kSwitchAttempts = 3;

// A hidden widget keeps its place, so that showing it moves nothing.
template <typename W>
W* Keeping(W* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

template <typename W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton* Button(const QString& text, const char* name)
{
    auto* button = Named(new QPushButton(text), name);
    button->setAutoDefault(false);
    return button;
}

std::vector<std::string> ReadLines(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    std::string text(static_cast<size_t>(file.Size()), '\0');
    file.ReadBuffer(text.data(), text.size());
    return SplitLines(text);
}

}  // namespace

TfrmFlash::TfrmFlash(ICommChannelPtr comm, QWidget* parent) : QDialog(parent), Comm(std::move(comm))
{
    setObjectName("frmFlash");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Trelwin - Firmware Update Utility v1.2");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    CreateComponents();
    FormCreate();
}

void TfrmFlash::Execute(ICommChannelPtr comm, QWidget* parent)
{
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
    lblConnectedFlash->setStyleSheet("background-color: #00C000; border-radius: 6px;");
    lblConnectedFlash->hide();

    btnSelectFile = Button("Select File ...", "btnSelectFile");
    lblFileName = Named(new QLabel, "lblFileName");
    lblFileName->setWordWrap(true);
    lblFileName->setAutoFillBackground(true);
    lblFileName->setStyleSheet("background-color: white; padding: 2px;");
    lblFileName->setMinimumHeight(2 * fontMetrics().height() + 6);
    lblFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    btnProgramFlash = Button("Program", "btnProgramFlash");
    btnProgramFlash->setEnabled(false);
    lblID = Keeping(Named(new QLabel("Read ID"), "lblID"));
    lblID->setMinimumWidth(fontMetrics().horizontalAdvance("0123456789ABCDEF") + 4);
    lblID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblID->setCursor(Qt::PointingHandCursor);
    lblID->setToolTip("Read the bootloader's identification");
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
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFlash::FormCreate()
{
    if (SettingsIni)
        lblFileName->setText(QString::fromStdString(SettingsIni->ReadString("Flash", "File", "")));
    lblConnectId->setText(Comm ? "Looking for the logger on " + PortName() : "No communication channel");
    timConnect->start();
}

void TfrmFlash::FormClose()
{
    if (SettingsIni)
        SettingsIni->WriteString("Flash", "File", lblFileName->text().toStdString());
}

void TfrmFlash::done(int result)
{
    if (running_) {
        closeRequested_ = true;
        return;
    }
    timConnect->stop();
    FormClose();
    QDialog::done(result);
}

bool TfrmFlash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblID && event->type() == QEvent::MouseButtonRelease) {
        Guarded([this] { lblIDClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TfrmFlash::PortName() const
{
    return QString::fromStdString(Comm->GetPortName());
}

void TfrmFlash::FlushInput()
{
    DrainInput(*Comm);
}

void TfrmFlash::timConnectTimer()
{
    if (!isEnabled() || !Comm)
        return;
    try {
        const std::string reply = RequestIdentification(*Comm);
        lblConnectId->setText(QString::fromStdString(Cp1252ToUtf8(reply)) + " on " + PortName());
        InBootloader = BootloaderEraseMode(reply) != 0;
        IdReply = reply;
        lblConnectedFlash->setVisible(!lblConnectedFlash->isVisible());
        btnProgramFlash->setEnabled(!lblFileName->text().isEmpty());
    } catch (const std::exception&) {
        InBootloader = false;
        lblConnectedFlash->hide();
        lblConnectId->setText("No Ecu on " + PortName());
        btnProgramFlash->setEnabled(false);
    }
    lblID->setVisible(InBootloader);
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
    lblFileName->setText(QFileInfo(*fileName).absoluteFilePath());
    btnProgramFlash->setEnabled(InBootloader);
}

void TfrmFlash::lblIDClick()
{
    FlushInput();
    const uint8_t cmd = bootReadId;
    Comm->Write(&cmd, 1, false);
    uint8_t id[8];
    Comm->Read(id, sizeof id);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | id[i];
    lblID->setText(QString("%1").arg(value, 16, 16, QChar('0')).toUpper());
    ReadEcho(*Comm, bootReadId);
}

void TfrmFlash::btnUserBootClick()
{
    const uint8_t cmd = bootSwitch;
    Comm->Write(&cmd, 1, false);
}

void TfrmFlash::Log(const QString& text)
{
    QString lines = text;
    lines.replace('\r', '\n');
    memoLog->moveCursor(QTextCursor::End);
    memoLog->insertPlainText(lines);
    memoLog->verticalScrollBar()->setValue(memoLog->verticalScrollBar()->maximum());
    // Between the exchanges of a run no events are handled: show each step at once.
    memoLog->repaint();
}

bool TfrmFlash::EnterBootloader()
{
    Log("Connecting to NRV BootLoader...");
    for (int attempt = 0; attempt < kSwitchAttempts; ++attempt) {
        // A probe without an answer disabled "Program": the switch may be under way already.
        if (btnProgramFlash->isEnabled())
            btnUserBootClick();
        timConnectTimer();
        if (InBootloader) {
            Log(" Done\r");
            return true;
        }
    }
    Log("\r Error: cannot enter BootLoader mode\r");
    return false;
}

void TfrmFlash::btnProgramFlashClick()
{
    if (!Comm)
        return;
    FlushInput();
    memoLog->clear();
    Comm->SetReadTimeout(kRunReadTimeoutMs);
    // The whole file is read and checked while the logger still runs what it ran, so that a
    // refused file changes nothing on it.
    Tp33CodeRows rows;
    try {
        rows.LoadFromStrings(ReadLines(lblFileName->text().toStdString()));
    } catch (const std::exception& e) {
        Log("\rError: " + QString::fromStdString(e.what()));
        return;
    }
    if (!InBootloader && !EnterBootloader())
        return;
    rows.EraseMode = BootloaderEraseMode(IdReply);
    lblProgramProgress->setText("Programming...");
    Log("Programming...");
    SetRunning(true);
    try {
        ProgramAndVerify(rows);
    } catch (const std::exception& e) {
        // The logger stays in its bootloader, where the next probe finds it.
        Log("\rError: " + QString::fromStdString(e.what()));
    }
    SetRunning(false);
    if (closeRequested_)
        done(QDialog::Rejected);
}

void TfrmFlash::ProgramAndVerify(Tp33CodeRows& rows)
{
    QApplication::processEvents();
    for (int i = 0; i < rows.RowCount(); ++i) {
        rows.ProgramRow(*Comm, i);
        pbProgress->setValue(i * 100 / rows.RowCount());
        QApplication::processEvents();
    }
    Log(" Done\r");
    lblProgramProgress->setText("Verifying...");
    Log("Verifying...");
    QApplication::processEvents();
    for (int i = 0; i < rows.RowCount(); ++i) {
        rows.VerifyRow(*Comm, i);
        pbProgress->setValue(i * 100 / rows.RowCount());
        QApplication::processEvents();
    }
    Log(" Done\r");
    Log("\rSuccessfully programmed unit with file \"" + QFileInfo(lblFileName->text()).fileName() + "\"");
    Log("\rSwitching to user application...");
    QApplication::processEvents();
    btnUserBootClick();
    timConnectTimer();
    Log(" Done\r");
}

void TfrmFlash::SetRunning(bool running)
{
    running_ = running;
    pbProgress->setValue(0);
    pbProgress->setVisible(running);
    lblProgramProgress->setVisible(running);
    btnProgramFlash->setEnabled(!running);
    memoLog->setEnabled(!running);
    btnSelectFile->setEnabled(!running);
    if (running) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        timConnect->stop();
    } else {
        QApplication::restoreOverrideCursor();
        timConnect->start();
    }
}

}  // namespace zkt
