/*
 * Runs one log download session as a modal window over TLogDownload. DownloadLog opens the session
 * and shows the window unless nothing is logged. After an accepted window it leaves log access,
 * asks for a file name, saves (erasing when chosen) and starts the viewer. Inside the window,
 * Proceed runs the download on the user-interface thread. ShowProgress pumps events once per page,
 * so the same button, then labelled Stop, and close requests are handled during the download
 * through the Busy, StopRequested and CloseRequested flags.
 */
#include "LogDownloadForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "AppErrorBox.h"
#include "ApplicationTitle.h"
#include "KvGlobals.h"
#include "Prompter.h"

namespace zkt {

namespace {

// The hourglass while the file is written and the log erased.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Radio buttons that share a parent are auto-exclusive, so each group box holds one choice.
QRadioButton* NewItem(const QString& text, const QString& name, QWidget* parent)
{
    auto* item = new QRadioButton(text, parent);
    item->setObjectName(name);
    return item;
}

// A widget that keeps its place in the layout while hidden, so the window does not jump.
void KeepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    // The layout keeps the widget's room while it is hidden; with the window's fixed size, showing
    // the progress bar and label later does not resize it.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->hide();
}

}  // namespace

void TfrmLogDownload::DownloadLog(TControllerLink& link, QWidget* parent, const QString& viewerProgram)
{
    // The constructor pauses polling and enters log access. The destructor also finishes, so an
    // exception anywhere below still leaves log access.
    TLogDownload download(link);
    if (download.IsEmpty()) {
        download.Finish();
        Prompter().Message(parent, QMessageBox::Information, ApplicationTitle(),
                           QStringLiteral("There is no data logged yet"));
        return;
    }
    TfrmLogDownload form(download, parent);
    // Any result but Accepted ends the session without saving: Cancel, Esc, the close button,
    // Erase all, or a failed download with a close pending.
    if (Prompter().ShowModal(form) != QDialog::Accepted) {
        download.Finish();
        return;
    }
    // The pages are in: a logger that fails to leave log access now is reported, and what was
    // read is still saved.
    try {
        download.Finish();
    } catch (const std::exception& e) {
        // Save then learns from the download that log access may not have ended, and leaves the
        // log unerased.
        ShowErrorBox(e);
    }

    // The dialog adds the extension itself, so that its question before replacing a file is about
    // the name the file really gets.
    const std::optional<QString> fileName = Prompter().SaveFileName(
        parent, QString(), QString(), QStringLiteral("Log files (*.ZKTog);;All files (*)"), QStringLiteral("ZKTog"));
    // A cancelled file dialog drops the downloaded data and erases nothing.
    if (!fileName)
        return;
    {
        // The scope ends before the viewer starts, so the normal cursor is back by then. The
        // destructor also restores it when Save throws; that exception reaches the caller and no
        // viewer is started.
        TWaitCursor wait;
        // EraseItems[0] is the erase choice. Save erases only when the download read all logged
        // data to its end.
        download.Save(QFile::encodeName(*fileName).toStdString(), form.EraseItems[0]->isChecked());
    }
    // The file name is the viewer's one argument, never passed through a shell.
    QProcess::startDetached(viewerProgram, {*fileName});
}

TfrmLogDownload::TfrmLogDownload(TLogDownload& download, QWidget* parent) : QDialog(parent), Download(download)
{
    setObjectName(QStringLiteral("frmLogDownload"));
    setWindowTitle(QStringLiteral("Logged Data Download"));
    // CustomizeWindowHint with this list keeps the title, system menu, minimise and close buttons
    // and drops any other default button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    rgSelectDownload = new QGroupBox(QStringLiteral(" Select download "), this);
    rgSelectDownload->setObjectName(QStringLiteral("rgSelectDownload"));
    SelectItems = {
        NewItem(QStringLiteral("Current session only"), QStringLiteral("rgSelectDownloadItem0"), rgSelectDownload),
        NewItem(QStringLiteral("All logged data"), QStringLiteral("rgSelectDownloadItem1"), rgSelectDownload)};
    lblLastRun = new QLabel(rgSelectDownload);
    lblLastRun->setObjectName(QStringLiteral("lblLastRun"));
    lblTotalLog = new QLabel(rgSelectDownload);
    lblTotalLog->setObjectName(QStringLiteral("lblTotalLog"));
    auto* selectLayout = new QGridLayout(rgSelectDownload);
    selectLayout->setHorizontalSpacing(16);
    selectLayout->addWidget(SelectItems[0], 0, 0);
    selectLayout->addWidget(lblLastRun, 0, 1);
    selectLayout->addWidget(SelectItems[1], 1, 0);
    selectLayout->addWidget(lblTotalLog, 1, 1);
    selectLayout->setColumnStretch(1, 1);

    rgAutoErase = new QGroupBox(this);
    rgAutoErase->setObjectName(QStringLiteral("rgAutoErase"));
    EraseItems = {NewItem(QStringLiteral("Erase data after successull download and save"),
                          QStringLiteral("rgAutoEraseItem0"), rgAutoErase),
                  NewItem(QStringLiteral("Leave data in ZKT"), QStringLiteral("rgAutoEraseItem1"), rgAutoErase)};
    auto* eraseLayout = new QVBoxLayout(rgAutoErase);
    for (QRadioButton* item : EraseItems)
        eraseLayout->addWidget(item);

    pgProcess = new QProgressBar(this);
    pgProcess->setObjectName(QStringLiteral("pgProcess"));
    pgProcess->setRange(0, 100);
    pgProcess->setValue(0);
    KeepPlaceWhenHidden(pgProcess);
    lblRunNb = new QLabel(this);
    lblRunNb->setObjectName(QStringLiteral("lblRunNb"));
    KeepPlaceWhenHidden(lblRunNb);

    btnProceed = new QPushButton(QStringLiteral("Proceed"), this);
    btnProceed->setObjectName(QStringLiteral("btnProceed"));
    // Enter triggers Proceed, which is also Stop during a download, never Erase all or Cancel.
    btnProceed->setDefault(true);
    btnFlush = new QPushButton(QStringLiteral("Erase all"), this);
    btnFlush->setObjectName(QStringLiteral("btnFlush"));
    btnFlush->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFlush);
    buttons->addStretch(1);
    buttons->addWidget(btnProceed);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    // The window takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(rgSelectDownload);
    layout->addWidget(rgAutoErase);
    layout->addWidget(pgProcess);
    layout->addWidget(lblRunNb);
    layout->addLayout(buttons);

    connect(btnProceed, &QPushButton::clicked, this, GuardedSlot([this] { btnProceedClick(); }));
    connect(btnFlush, &QPushButton::clicked, this, GuardedSlot([this] { btnFlushClick(); }));
    // Cancel goes through the overridden reject, which waits while a download runs.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogDownload::reject);
    for (QRadioButton* item : EraseItems)
        connect(item, &QRadioButton::clicked, this, GuardedSlot([this] { rgAutoEraseClick(); }));
    FormCreate();
}

void TfrmLogDownload::FormCreate()
{
    // The default of true selects item 0, the erase choice.
    EraseItems[SettingsIni->ReadBool("Download", "AutoErase", true) ? 0 : 1]->setChecked(true);
    SelectItems[1]->setChecked(true);
    // The current session is all there is: nothing else to choose.
    if (Download.SessionIsAll()) {
        SelectItems[0]->setChecked(true);
        rgSelectDownload->setEnabled(false);
        lblTotalLog->hide();
    }
    lblLastRun->setText(QString::fromStdString(Download.SessionEstimate()));
    lblTotalLog->setText(QString::fromStdString(Download.TotalEstimate()));
}

void TfrmLogDownload::btnProceedClick()
{
    // During a download the button is the Stop button.
    if (Busy) {
        // Reached from inside ShowProgress's processEvents while Download runs. The download sees
        // the flag at the next page's callback.
        StopRequested = true;
        return;
    }
    // Cleared so that a Stop from an earlier failed attempt in this window does not end this one.
    StopRequested = false;
    SetBusy(true);
    pgProcess->show();
    lblRunNb->show();
    try {
        // SelectItems[1] is "All logged data". The callback runs once per page.
        Download.Download(SelectItems[1]->isChecked(), [this](const TDownloadProgress& p) { return ShowProgress(p); });
    } catch (...) {
        // On failure the window is usable again. A close asked during the download is carried out
        // now, and the exception goes on to the slot guard.
        SetBusy(false);
        if (CloseRequested)
            QDialog::reject();
        throw;
    }
    SetBusy(false);
    // The window is accepted even if a close was asked meanwhile, so DownloadLog saves what was
    // read, also after a Stop.
    accept();
}

bool TfrmLogDownload::ShowProgress(const TDownloadProgress& progress)
{
    lblRunNb->setText(QString::fromStdString(progress.RunLabel));
    pgProcess->setValue(progress.Percent);
    // Paints at once, since between pages control returns to the event loop only through
    // processEvents below.
    pgProcess->repaint();
    // A click on Stop reaches btnProceedClick from here.
    QCoreApplication::processEvents();
    // False stops the download after this page, keeping the newest data.
    return !StopRequested;
}

void TfrmLogDownload::SetBusy(bool busy)
{
    Busy = busy;
    // Stays disabled when the session is all the data, as FormCreate set it.
    rgSelectDownload->setEnabled(!busy && !Download.SessionIsAll());
    btnCancel->setEnabled(!busy);
    btnFlush->setEnabled(!busy);
    btnProceed->setText(busy ? QStringLiteral("Stop") : QStringLiteral("Proceed"));
}

void TfrmLogDownload::btnFlushClick()
{
    const QMessageBox::StandardButton answer =
        Prompter().Message(this, QMessageBox::Question, ApplicationTitle(),
                           QStringLiteral("Are you sure you want to erase all logged data from the ZKT?"),
                           QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;
    // EraseAll leaves log access before erasing. If it throws, the window stays open.
    Download.EraseAll();
    // Rejecting makes DownloadLog call Finish and save nothing.
    QDialog::reject();
}

void TfrmLogDownload::rgAutoEraseClick()
{
    SettingsIni->WriteBool("Download", "AutoErase", EraseItems[0]->isChecked());
}

void TfrmLogDownload::closeEvent(QCloseEvent* event)
{
    if (Busy) {
        // Remembered until the download ends: btnProceedClick closes on failure, and accept closes
        // on success.
        CloseRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmLogDownload::reject()
{
    if (Busy) {
        CloseRequested = true;
        return;
    }
    QDialog::reject();
}

}  // namespace zkt
