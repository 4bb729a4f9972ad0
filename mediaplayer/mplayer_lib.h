#pragma once
// TMPlayer: a panel that plays a media file through the external `mplayer` in slave mode. The
// player draws into the panel's own native window (nothing is drawn on a headless screen); the
// control writes text commands to the player's standard input and reads its merged output back as
// lines, which set the control's state and fire its events. All of it runs on the user-interface
// thread: Qt's event loop delivers the player's output and the end of its process.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "SysUtils.h"

class QTimer;

namespace zkt {

class TMPlayer;
class TProcessor;
class TClientWaitThread;
class TfrmLog;
class TfrmProp;

class EMPlayerExeption : public Exception {
public:
    using Exception::Exception;
};

// Numbers exchanged with the player: sign always written, two decimals, DecSep whatever the
// locale ("+1.50", "-0.05").
QString FormatNumber(QChar DecSep, double Value);
// Reads a trimmed number with DecSep as decimal separator, rounded to two decimals; false (and
// Value unchanged) for empty, malformed or non-finite text.
bool ParseNumber(const QString& S, QChar DecSep, double& Value);
// Blanks and control characters removed at both ends.
QString TrimText(const QString& S);
QString QuoteIfSpaces(const QString& S);
// The font the player writes its on-screen texts with.
QString DefaultFontPath();

struct TMediaProp {
    QString Name;   // without the "ID_" prefix, or "VIDEONATIVE_WIDTH" / "VIDEONATIVE_HEIGHT"
    QString Value;  // trimmed, never empty
};

// The media properties the player reported, in the order they were first reported.
class TMediaPropList {
public:
    using TChangeEvent = std::function<void(TMediaPropList& Sender, int Index)>;

    TMediaPropList() = default;
    virtual ~TMediaPropList();
    TMediaPropList(const TMediaPropList&) = delete;
    TMediaPropList& operator=(const TMediaPropList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TMediaProp& Items(int i) const { return FItems[i]; }
    const QString& Names(int i) const { return FItems[i].Name; }
    const QString& Values(int i) const { return FItems[i].Value; }
    // Exact name (trimmed); -1 when none.
    int IndexOf(const QString& Name) const;
    QString ValueByName(const QString& Name) const;
    void SetValue(const QString& Name, const QString& Value);
    // Fires OnChange(-1) when the list held anything.
    void Clear();
    // Takes "ID_<name>=<value>" lines and the video-output size line.
    bool ParseLine(const QString& Line);
    bool ParseVOLine(const QString& Line);

    TChangeEvent OnChange;  // index of the added or changed property, -1 when cleared

protected:
    virtual void DoChange(int Index);

private:
    std::vector<TMediaProp> FItems;
};

enum class TMPlayerAspect { mpaAutoDetect, mpa40_30, mpa160_90, mpa235_10 };
// maoWin32 and maoDsSound both choose the system's sound servers here.
enum class TMPlayerAudioOut { maoNoSound, maoNull, maoWin32, maoDsSound };

// The program to run, its arguments (no shell: each item reaches the player as it is) and the
// quoted one-line form written to the console log.
struct TPlayerCommand {
    QString Program;
    QStringList Arguments;
    QString Text() const;
};

class TMPlayer : public QWidget {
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
    // Asks the player to quit and waits up to 1000 ms, then kills it; inactive on return.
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
    bool Paused() const { return FPaused; }
    void SetPaused(bool Value);
    // Extra arguments, split at blanks (double quotes group), never run through a shell.
    const QString& Params() const { return FParams; }
    void SetParams(const QString& Value);
    bool ReIndex() const { return FReIndex; }
    void SetReIndex(bool Value);
    bool Sound() const { return !FNoSound; }
    void SetSound(bool Value) { FNoSound = !Value; }

    // Seconds from the start of the media.
    double Position() const { return FTimePosition - FStartTime; }
    void SetPosition(double Value);

    const TMediaPropList& MediaProps() const { return *FMediaProps; }
    bool FailedOpen() const { return FFailedOpen; }
    double TimePosition() const { return FTimePosition; }  // on the media's own clock
    double StartTime() const { return FStartTime; }
    int32_t PercentPosition() const { return FPercentPosition; }
    double Speed() const { return FSpeed; }
    bool SpeedChanged() const { return FSpeedChanged; }
    double Volume() const { return FVolume; }
    double AudioDelay() const { return FAudioDelay; }
    bool Mute() const { return FMute; }
    uint8_t FrameDrop() const { return FFrameDrop; }
    TfrmLog& LogForm() const { return *FLogForm; }
    TfrmProp& PropForm() const { return *FPropForm; }

    // Commands; each raises EMPlayerExeption while the control is inactive.
    void SendCommand(const QString& Cmd);
    void GetProperty(const QString& Name);
    void SetProperty(const QString& Name, const QString& Value);
    // Seconds from the start of the media: the player counts an absolute seek from the media's
    // first time stamp.
    void Seek(double Seconds);
    void FrameStep();
    void RequestTimePos();
    void TogglePause();
    void SendQuit();
    void SetSpeed(double Value);
    // Seconds; 0 when inactive or unknown.
    double GetLength() const;
    // Waits (at most PlayerWaitMs, serving events) for the size the player reports; what is not
    // known then stays 0.
    QPoint GetVideoNativeSize();

    // The command line Open runs; public so that its arguments can be checked.
    TPlayerCommand BuildCommand() const;
    // Takes every complete output line of the current run.
    void DrainLines();
    virtual void ProcessLine(const QString& Line);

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
    virtual void DoChangeAudioDelay(double Value);
    virtual void DoChangeProp(int Index);
    virtual void DoFailedOpen();
    virtual void DoChangeFrameDrop(uint8_t Value);
    virtual void SetFullScreenWindow(bool Value);
    virtual void DoChangeMute(bool Value);
    virtual void DoTimer();
    virtual void DoChangePercentPos(double Value);
    virtual void DoPlayEnd();
    virtual void DoProgress();
    virtual void DoChangeSpeed(double Value);
    virtual void DoStartPlay();
    virtual void DoChangeTimePos(double Value);
    virtual void DoChangeVolume(double Value);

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

    void CheckClosed() const;
    // Stores a value that only the next run can use; refused while a run is active.
    template <typename T>
    void SetGuarded(T& Field, const T& Value);
    void CheckMPlayerExists() const;
    QString MPlayerProgram() const;
    void TimerTick();
    void RedrawPaused();
    // Fills the parent's client area (a parent given later too) while not a full-screen window.
    void FollowParent();
    // A command could not be written: the player cannot be driven any more.
    void PlayerUnreachable(TClientWaitThread& Run);
    // Ends every run still alive, without any report; used on destruction.
    void EndRuns();

    double FAudioDelay = 0;
    TMPlayerAudioOut FAudioOut = TMPlayerAudioOut::maoWin32;
    TMPlayerAspect FAspect = TMPlayerAspect::mpaAutoDetect;
    int64_t FProcessHandle = 0;  // the running player's process id; 0 when none
    TClientWaitThread* WaitThread = nullptr;  // watcher of the current run
    bool FFailedOpen = false;
    bool MediaOpened = false;  // the current run has started playing its media
    bool QuitPending = false;  // "quit" not yet sent to the current run
    uint8_t FFrameDrop = 0;
    std::unique_ptr<TfrmLog> FLogForm;
    std::unique_ptr<TfrmProp> FPropForm;
    bool FFullScreen = false;
    QWidget* SavedParent = nullptr;
    QString FMediaAddr;
    std::unique_ptr<TMediaPropList> FMediaProps;
    QString FMPlayerPath;
    bool FMute = false;
    int32_t OSDLevel = 1;  // on-screen texts are sent while above 0
    bool FPaused = false;
    bool FNoSound = false;
    QString FParams;
    TProcessor* Reader = nullptr;  // reader of the current run's output
    int32_t FPercentPosition = 0;
    bool FReIndex = false;
    double FSpeed = 1.0;
    bool FSpeedChanged = false;
    double FTimePosition = 0;
    double FStartTime = 0;
    uint32_t LastTimeRequest = 0;  // tick count (ms) of the last time-position request
    QTimer* Timer = nullptr;
    double FVolume = 10.0;
    QWidget* VideoWindow = nullptr;  // the native window the player draws into
    QTimer* RedrawTimer = nullptr;   // a paused picture is drawn again after a resize
};

}  // namespace zkt
