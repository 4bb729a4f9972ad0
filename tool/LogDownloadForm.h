#pragma once
// The log download window: offers the current session or all logged data with their estimates,
// shows the running download with its progress and Stop, and offers erasing the whole log. The
// download itself is TLogDownload's; DownloadLog runs the whole session from the window to the
// file and the viewer.

#include <QDialog>
#include <QString>

#include <array>

#include "LogDownload.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zkt {

class TfrmLogDownload : public QDialog {
public:
    // The whole download session on the controller's link: the window, the file name, the file,
    // the erase when so set, and the viewer (viewerProgram) started on the file. Exceptions that
    // it does not handle reach the caller, with log access left and polling resumed.
    static void DownloadLog(TControllerLink& link, QWidget* parent, const QString& viewerProgram);

    TfrmLogDownload(TLogDownload& download, QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc and the close button wait for a running download.
    void reject() override;

private:
    void FormCreate();
    void btnProceedClick();
    void btnFlushClick();
    void rgAutoEraseClick();
    bool ShowProgress(const TDownloadProgress& progress);
    void SetBusy(bool busy);

    TLogDownload& Download;
    bool Busy = false;
    bool StopRequested = false;
    bool CloseRequested = false;  // asked while busy: the window closes when the download ends

    QGroupBox* rgSelectDownload;
    std::array<QRadioButton*, 2> SelectItems;
    QLabel* lblLastRun;
    QLabel* lblTotalLog;
    QGroupBox* rgAutoErase;
    std::array<QRadioButton*, 2> EraseItems;
    QProgressBar* pgProcess;
    QLabel* lblRunNb;
    QPushButton* btnProceed;
    QPushButton* btnFlush;
    QPushButton* btnCancel;
};

}  // namespace zkt
