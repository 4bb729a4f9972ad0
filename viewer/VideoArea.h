#pragma once
// TVideoArea: the viewer's video area. The player panel with its buttons, the sync actions, the
// letter-boxed picture, the follow-up between the chart's cursor and the video, and the floating
// window that the area can move into. It owns its widgets and its state; the main window hands it
// the log, the chart and what it shows (THost), and calls it when the shown run or the cursor
// changes. The arithmetic of the synchronisation is VideoSync's.

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "VideoSync.h"

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QSlider;
class QSplitter;
class QTimer;
class QToolButton;
class QWidget;

namespace zkt {

class TECMStripChart;
class TMemIniFile;
class TMPlayer;
class TPlayerLink;
class TPlayerSizeWait;
class TPlayerWindowWait;
class TfrmFloatingVideo;

class TVideoArea : public QObject {
public:
    // What the video area asks of the main window.
    struct THost {
        std::function<std::optional<TShownRuns>()> ShownRuns;  // nothing while no run is shown
        std::function<std::optional<int32_t>()> CurrentRun;    // the cursor's run
        std::function<void()> Changed;                         // the log has a change to save
    };

    // The area goes first into Splitter, above the chart; its actions belong to Window, so that
    // they are found there by name. GotoMain is the window's own action, which its button shows
    // while the video floats.
    TVideoArea(QWidget& Window, QSplitter& Splitter, QAction& GotoMain, TViewLogModel& Doc, TECMStripChart& Chart,
               THost Host);
    ~TVideoArea() override;

    QAction* AttachVideoAction() const { return actAttachVideo; }
    QAction* ShowVideoAction() const { return actShowVideo; }
    QAction* DockVideoAction() const { return actDockVideo; }

    // "Splitter" (the docked height) and "FloatVideo" of section "Main".
    void RestoreSettings(const TMemIniFile& Ini);
    // Writes them as the window closes, and frees the floating window, which keeps its own
    // placement.
    void SaveSettings(TMemIniFile& Ini);

    // The current run's video into the player (attach, a run shown, the cursor in another run).
    void LoadVideoForRun();
    // Last step of a cursor move into Run: its video, and the player seeks to a synchronised run's time.
    void CursorToVideo(int32_t Run);
    // Attaching needs a run; the sync actions follow the current run's video state.
    void UpdateVideoActions();
    // A new log: without the previous one's video, the area shown when the log has run videos.
    void NewLog(bool HasRunVideos);
    // The player lets go of its video before another log comes or the window closes: a start in
    // progress gives up, and the player is inactive on return.
    void StopPlayer();
    // The video's size asked of the player again, and the area laid out anew once it is told.
    void ReadVideoSize();

    TMPlayer& Player() const { return *FPlayer; }
    int32_t VideoWidth() const { return FVideoWidth; }
    int32_t VideoHeight() const { return FVideoHeight; }
    double VideoLength() const { return FVideoLength; }
    // The player answers a seek of the cursor's: that answer does not move the cursor back.
    bool SeekPending() const { return Follow.VideoSeekPending; }

private:
    void CreateActions(QWidget& Owner);
    void CreatePanels(QSplitter& Splitter);
    void CreateButtonColumn();
    void CreateVCRPanel();
    void ConnectHandlers();
    // The starts of the player, each on the file loaded, heading for Position (seconds from the
    // start of the media; its start when not above 0) at the chosen speed, with a size wait of its
    // own that takes the clip's size and length once the player tells them.
    // A new video's start, paused; it runs once the player's window is on the screen.
    void OpenVideo(double Position);
    // Every start comes to this one: in the pause state the control holds.
    void StartPlayer(double Position);
    // The start of the player buttons and the track bar, for a player that does not run: a new
    // video's start still waiting for its window runs now, a player that has stopped (at the
    // clip's end, say) starts again. False when a player runs.
    bool StartStoppedPlayer(double Position);
    // The sound option for the next start.
    void SetPlayerSound();
    double SelectedSpeed() const;
    // A seek that the user makes in the running player.
    void SeekTo(double Position);
    // The moment of a start or a seek; a moment before the media's start is its start.
    void HeadFor(double Position);
    void TakeVideoSize(QPoint Size);

    std::optional<int32_t> CurrentRun() const;
    void ForgetVideo();
    void ClearVideoPosition();
    void ShowVideoArea(bool Visible);
    void actAttachVideoExecute();
    void actSyncExecute();
    void actUnSyncExecute();
    void actResyncExecute();
    void PlayerProgress();
    void PlayerFailedOpen();
    void PlayerEnded();
    void PlayMuted();
    void btnVCRClick(QWidget* Sender);
    void rgVideoSpeedClick();
    void btnSoundClick();
    void tbVideoChange();
    void timVideoPlayingTimer();
    void panTopResize();
    void actFloatVideoExecute();
    void actDockVideoExecute();
    void actShowVideoExecute();
    void Splitter1Moved();
    void DockVideoArea();
    void FreeFloatingVideo();

    QWidget& Window;
    QSplitter& Splitter1;
    QAction& actGotoMain;
    TViewLogModel& Doc;
    TECMStripChart& Chart;
    THost Host;

    int32_t VideoAreaHeight = 131;                // height of the docked area
    TfrmFloatingVideo* FFloatingVideo = nullptr;  // the area's own window while it floats
    int32_t FVideoWidth = 0;                      // native size of the loaded video; 0 when unknown
    int32_t FVideoHeight = 0;
    double FVideoLength = 0;  // seconds; 0 when unknown
    // The area shows the video of a run, or that it has none; not yet for a new log, whose first
    // run has no player's file to differ from.
    bool VideoLoaded = false;
    // The player has told that the file loaded has no picture: without its sound it would find
    // nothing to play, so Sound off plays it muted.
    bool NoPicture = false;
    // The video's moment as the user knows it, in seconds from the start of the media: the last
    // position the player told, kept after its run has ended; where a start or a seek heads until
    // the player tells one (it tells nothing while it starts, nor while paused unless asked).
    double Moment = 0;
    bool TrackBarUpdating = false;             // the program moves the track bar
    bool MovingCursor = false;                 // the video moves the cursor: no seek back
    TVideoFollow Follow;                       // cursor and video in step
    std::unique_ptr<TPlayerLink> PlayerLink;   // the player as the sync arithmetic sees it
    TPlayerWindowWait* PlayerStart = nullptr;  // a start that waits for the player's window
    TPlayerSizeWait* SizeWait = nullptr;       // a started player's size awaited

    QAction* actAttachVideo = nullptr;
    QAction* actSync = nullptr;
    QAction* actUnSync = nullptr;
    QAction* actResync = nullptr;
    QAction* actFloatVideo = nullptr;
    QAction* actShowVideo = nullptr;
    QAction* actDockVideo = nullptr;

    QWidget* panTop = nullptr;
    QWidget* panVideo = nullptr;
    TMPlayer* FPlayer = nullptr;
    QLabel* panTopCaption = nullptr;
    QWidget* panVideoButtons = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* btnGotoMain = nullptr;
    QToolButton* btnFloatVideo = nullptr;
    QToolButton* btnDockVideo = nullptr;
    QWidget* panVCR = nullptr;
    QGroupBox* rgVideoSpeed = nullptr;
    QButtonGroup* VideoSpeeds = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnForward = nullptr;
    QToolButton* btnBackward = nullptr;
    QSlider* tbVideo = nullptr;
    QLabel* lblVideoPos = nullptr;
    QToolButton* btnSound = nullptr;
    QTimer* timVideoPlaying = nullptr;
};

}  // namespace zkt
