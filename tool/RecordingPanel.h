#pragma once
// The main window's recording tools, panDataLog: the live dot that blinks with each live update,
// the buttons that show the recording in the viewer and clear it, and the recording buffer, which
// holds every live sample since start-up or the last Clear.

#include <QWidget>

#include <cstdint>

#include "DataLogDynArray.h"
#include "EcuCommThread.h"

class QToolButton;

namespace zkt {

class TController;
class TShape;

class TRecordingPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 33;  // pixels

    // Recording starts at once; tickCount is the clock of the samples' time base.
    explicit TRecordingPanel(TTickSource tickCount, QWidget* parent = nullptr);

    // The dot turns on or off with each live update; it is on exactly while connected otherwise.
    void Blink();
    void ShowConnected(bool connected);
    // The recording step of the live display: one sample of the controller's live state, stamped
    // in tenths of a second since the time base, while recording.
    void RecordLiveSample(const TController& controller);
    const TDataLogDynArray& RecordBuffer() const { return recordBuffer_; }

signals:
    // "View recorded data graphically" was clicked.
    void showRecorded();

private:
    void btnRecordClick();
    void btnClearLogClick();

    TTickSource tickCount_;
    TDataLogDynArray recordBuffer_;
    bool Recording = false;
    uint32_t RecordStart = 0;  // tick count (ms) at which the recording's time base starts

    TShape* shpRun = nullptr;
    QToolButton* btnShowRecorded = nullptr;
    QToolButton* btnClearLog = nullptr;
    QToolButton* btnRecord = nullptr;
};

}  // namespace zkt
