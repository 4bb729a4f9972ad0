#pragma once
// TMPlayer: a panel that plays a media file through the external `mplayer` in slave mode. The
// player draws into the panel's own native window (nothing is drawn on a headless screen); the
// control runs the player's process, writes the dialogue's commands to its standard input and
// hands its merged output back to the dialogue as lines (PlayerDialogue.h), whose answers fire the
// control's events. All of it runs on the user-interface thread: Qt's event loop delivers the
// player's output and the end of its process.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <QPoint>
#include <QString>
#include <QWidget>

#include "PlayerDialogue.h"
#include "ToldSize.h"

class QTimer;

namespace zkt {

class TMPlayer;
class TProcessor;
class TClientWaitThread;
class TfrmLog;
class TfrmProp;

enum class TMPlayerAspect { mpaAutoDetect, mpa40_30, mpa160_90, mpa235_10 };
// maoWin32 and maoDsSound both choose the system's sound servers here.
enum class TMPlayerAudioOut { maoNoSound, maoNull, maoWin32, maoDsSound };

// The panel, the player's process and the events; the dialogue with the player is its own part
// (TPlayerDialogue), to which the control lends the process's input, its console log and its events.
class TMPlayer : public QWidget, private TPlayerPeer {
public:
    using TNotifyEvent = std::function<void(TMPlayer& Sender)>;
    using TMediaPropIndexEvent = std::function<void(TMPlayer& Sender, int Index)>;

    // Longest wait for the player: for its start, for the video size and for the process to end
    // after it was killed.
    static constexpr int PlayerWaitMs = 5000;

    explicit TMPlayer(QWidget* Parent = nullptr);
    ~TMPlayer() override;

    // Starts the player on MediaAddr; the control is active until the process has ended.
    void Open();
    // Asks the player to quit (the end report follows), or kills it when quit was sent already.
    void Stop();
    // Close and Kill let the run go: nothing it says from then on (its answers, a failure) reaches
    // the control, and its end counts as one the control asked for. The end report still follows.
    // Close asks the player to quit and waits up to 1000 ms, then kills it; inactive on return.
    void Close();
    void Kill();
    bool MPlayerExists() const;

    bool Active() const { return FProcessHandle != 0; }
    void SetActive(bool Value);
    TMPlayerAspect Aspect() const { return FAspect; }
    void SetAspect(TMPlayerAspect Value);
    TMPlayerAudioOut AudioOut() const { return FAudioOut; }
    void SetAudioOut(TMPlayerAudioOut Value);
    bool FullScreen() const { return FFullScreen; }
    void SetFullScreen(bool Value);
    const QString& MediaAddr() const { return FMediaAddr; }
    void SetMediaAddr(const QString& Value);
    // Folder searched for "mplayer" before PATH.
    const QString& MPlayerPath() const { return FMPlayerPath; }
    void SetMPlayerPath(const QString& Value);
    bool Paused() const { return FDialogue.Paused(); }
    void SetPaused(bool Value) { FDialogue.SetPaused(Value); }
    // Extra arguments, split at blanks (double quotes group), never run through a shell.
    const QString& Params() const { return FParams; }
    void SetParams(const QString& Value);
    bool ReIndex() const { return FReIndex; }
    void SetReIndex(bool Value);
    bool Sound() const { return !FNoSound; }
    void SetSound(bool Value) { FNoSound = !Value; }

    // Seconds from the start of the media.
    double Position() const { return FDialogue.Position(); }
    void SetPosition(double Value) { FDialogue.SetPosition(Value); }

    const TMediaPropList& MediaProps() const { return FDialogue.MediaProps(); }
    bool FailedOpen() const { return FDialogue.FailedOpen(); }
    // The current run has started playing its media: it reads its commands from then on, so
    // that a quit is answered; before that it is still starting.
    bool PlaybackStarted() const { return FDialogue.PlaybackStarted(); }
    bool EndedUnexpectedly() const { return FDialogue.EndedUnexpectedly(); }
    // The current run plays its media without a picture.
    bool PlaysWithoutPicture() const { return FDialogue.PlaysWithoutPicture(); }
    // The last run found only a sound in its media and, without its sound, nothing to play.
    bool FoundOnlySound() const { return FDialogue.FoundOnlySound(); }
    double TimePosition() const { return FDialogue.TimePosition(); }  // on the media's own clock
    double StartTime() const { return FDialogue.StartTime(); }
    int32_t PercentPosition() const { return FDialogue.PercentPosition(); }
    double Speed() const { return FDialogue.Speed(); }
    bool SpeedChanged() const { return FDialogue.SpeedChanged(); }
    double Volume() const { return FDialogue.Volume(); }
    double AudioDelay() const { return FDialogue.AudioDelay(); }
    bool Mute() const { return FDialogue.Mute(); }
    uint8_t FrameDrop() const { return FDialogue.FrameDrop(); }
    TfrmLog& LogForm() const { return *FLogForm; }
    TfrmProp& PropForm() const { return *FPropForm; }

    // Commands; each raises EMPlayerExeption while the control is inactive.
    void SendCommand(const QString& Cmd) { FDialogue.SendCommand(Cmd); }
    void GetProperty(const QString& Name) { FDialogue.GetProperty(Name); }
    void SetProperty(const QString& Name, const QString& Value) { FDialogue.SetProperty(Name, Value); }
    // Seconds from the start of the media.
    void Seek(double Seconds) { FDialogue.Seek(Seconds); }
    void FrameStep() { FDialogue.FrameStep(); }
    void RequestTimePos() { FDialogue.RequestTimePos(); }
    void TogglePause() { FDialogue.TogglePause(); }
    void SendQuit() { FDialogue.SendQuit(); }
    void SetSpeed(double Value) { FDialogue.SetSpeed(Value); }
    void SetSpeedKeepingPause(double Value) { FDialogue.SetSpeedKeepingPause(Value); }
    // Seconds; 0 when inactive or unknown.
    double GetLength() const { return FDialogue.GetLength(); }
    // Waits (at most PlayerWaitMs, serving events) for the size the player reports; what is not
    // known then stays 0.
    QPoint GetVideoNativeSize();
    // The size told so far, without waiting (TPlayerSizeWait waits for it without serving events).
    TToldSize VideoSizeSoFar() const;

    // Whether a start now meets the window the player draws into as the screen shows it: always
    // where nothing is drawn on screen, otherwise once the panel is shown and its window exposed,
    // not while its window is on its way to the screen (TPlayerWindowWait waits for that).
    bool WindowReady() const;

    // The command line Open runs; public so that its arguments can be checked.
    TPlayerCommand BuildCommand() const;
    // Takes every complete output line of the current run.
    void DrainLines();
    virtual void ProcessLine(const QString& Line) { FDialogue.ProcessLine(Line); }

    // The events; a handler replaces the one set before.
    void SetOnChangeAudioDelay(TNotifyEvent Handler) { FOnChangeAudioDelay = std::move(Handler); }
    void SetOnChangeFrameDrop(TNotifyEvent Handler) { FOnChangeFrameDrop = std::move(Handler); }
    void SetOnChangeProp(TMediaPropIndexEvent Handler) { FOnChangeProp = std::move(Handler); }
    void SetOnChangeSpeed(TNotifyEvent Handler) { FOnChangeSpeed = std::move(Handler); }
    void SetOnChangeVolume(TNotifyEvent Handler) { FOnChangeVolume = std::move(Handler); }
    void SetOnFailedOpen(TNotifyEvent Handler) { FOnFailedOpen = std::move(Handler); }
    // An output line that no answer parser took.
    void SetOnLogAdd(TNotifyEvent Handler) { FOnLogAdd = std::move(Handler); }
    void SetOnPlayEnd(TNotifyEvent Handler) { FOnPlayEnd = std::move(Handler); }
    void SetOnProgress(TNotifyEvent Handler) { FOnProgress = std::move(Handler); }
    void SetOnStartPlay(TNotifyEvent Handler) { FOnStartPlay = std::move(Handler); }
    void SetOnTimer(TNotifyEvent Handler) { FOnTimer = std::move(Handler); }

protected:
    virtual void DoChangeProp(int Index);
    virtual void SetFullScreenWindow(bool Value);
    virtual void DoTimer();
    virtual void DoPlayEnd();

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    TNotifyEvent FOnChangeAudioDelay;
    TNotifyEvent FOnChangeFrameDrop;
    TMediaPropIndexEvent FOnChangeProp;
    TNotifyEvent FOnChangeSpeed;
    TNotifyEvent FOnChangeVolume;
    TNotifyEvent FOnFailedOpen;
    TNotifyEvent FOnLogAdd;
    TNotifyEvent FOnPlayEnd;
    TNotifyEvent FOnProgress;
    TNotifyEvent FOnStartPlay;
    TNotifyEvent FOnTimer;

    friend class TProcessor;
    friend class TClientWaitThread;

    // The dialogue's side of the control.
    bool PlayerRunning() const override { return Active() && WaitThread; }
    void WriteCommand(const QString& Cmd) override;
    void LogLine(const QString& Line) override;
    void PlayerEvent(TPlayerEvent Event) override;
    void PropChanged(int Index) override { DoChangeProp(Index); }

    void CheckClosed() const;
    // Stores a value that only the next run can use; refused while a run is active.
    template <typename T>
    void SetGuarded(T& Field, const T& Value);
    void CheckMPlayerExists() const;
    // Reports the end of the run before, which the control has given up, before the next starts.
    void EndPreviousRun();
    // Nothing more of the current run reaches the control but its end.
    void LetRunGo();
    void PrepareVideoWindow();
    QString MPlayerProgram() const;
    void TimerTick();
    void RedrawPaused();
    // Fills the parent's client area (a parent given later too) while not a full-screen window.
    void FollowParent();
    // A command could not be written: the player cannot be driven any more.
    void PlayerUnreachable(TClientWaitThread& Run);
    // Ends every run still alive, without any report; used on destruction.
    void EndRuns();

    TMPlayerAudioOut FAudioOut = TMPlayerAudioOut::maoWin32;
    TMPlayerAspect FAspect = TMPlayerAspect::mpaAutoDetect;
    int64_t FProcessHandle = 0;               // the running player's process id; 0 when none
    TClientWaitThread* WaitThread = nullptr;  // watcher of the current run
    std::unique_ptr<TfrmLog> FLogForm;
    std::unique_ptr<TfrmProp> FPropForm;
    bool FFullScreen = false;
    QWidget* SavedParent = nullptr;
    QString FMediaAddr;
    QString FMPlayerPath;
    bool FNoSound = false;
    QString FParams;
    TProcessor* Reader = nullptr;  // reader of the current run's output
    bool FReIndex = false;
    QTimer* Timer = nullptr;
    QWidget* VideoWindow = nullptr;  // the native window the player draws into
    QTimer* RedrawTimer = nullptr;   // "Redraw": a paused picture is drawn again after a resize
    bool RedrawAgain = false;        // the redraw due is the first after a resize: another follows
    TPlayerDialogue FDialogue{*this};
};

}  // namespace zkt
