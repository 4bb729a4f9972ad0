#pragma once
// The firmware update window: probes the logger every 500 ms to show whether its application or
// its bootloader answers, and on "Program" has the firmware update (TFirmwareUpdate) program the
// chosen Intel HEX file, logging each step. Everything runs on the user-interface thread while
// the caller keeps the polling thread paused, so the window is the only user of the transport.

#include <QDialog>
#include <QString>

#include <optional>

#include "FirmwareUpdate.h"
#include "rcComm.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zkt {

class TfrmFlash : public QDialog {
    Q_OBJECT
public:
    // comm: the controller's transport, nullptr when the tool has none. The window frees itself
    // when closed; the file dialog goes through the prompter.
    explicit TfrmFlash(ICommChannelPtr comm, QWidget* parent = nullptr);

    // Shows the window on comm modally through the prompter; the caller keeps polling paused
    // meanwhile. Returns when the window has closed and been freed.
    static void Execute(ICommChannelPtr comm, QWidget* parent);

    // The probe, on each timer tick and when the programming run needs one.
    void timConnectTimer();
    void btnSelectFileClick();
    // A programming run.
    void btnProgramFlashClick();
    // Reads the bootloader's 8-byte identification into lblID; "Error" after it on a wrong echo.
    void lblIDClick();
    // Switches the logger between application and bootloader; nothing answers.
    void btnUserBootClick();

protected:
    // Closing waits for a running programming run to end.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void FormCreate();
    void FormClose();
    // Appends text to the log; a carriage return ends a line.
    void Log(const QString& text);
    // Shows what the last probe found.
    void ShowProbe();
    // Shows and logs a stage of the programming run of fileName; never stops the run.
    void ShowProgress(const TFlashProgress& progress, const QString& fileName);
    void SetRunning(bool running);
    QString PortName() const;

    QLabel* lblConnectId;
    QLabel* lblConnectedFlash;
    QPushButton* btnSelectFile;
    QLabel* lblFileName;
    QPushButton* btnProgramFlash;
    QLabel* lblID;
    QProgressBar* pbProgress;
    QLabel* lblProgramProgress;
    QPlainTextEdit* memoLog;
    QPushButton* BitBtn1;
    QTimer* timConnect;

    std::optional<TFirmwareUpdate> Update;  // none when the tool has no transport
    bool running_ = false;
    bool closeRequested_ = false;  // during a run: close when it ends
};

}  // namespace zkt
