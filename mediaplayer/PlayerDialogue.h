#pragma once
// The slave-mode dialogue with the player, without a window: the commands written to its input,
// the output lines it answers with, and the state they set. The control that owns the player
// process lends the dialogue the player's input, the console log and the events (TPlayerPeer);
// the tests lend it a recorder.

#include <cstdint>

#include <QString>

#include "MediaProps.h"
#include "SysUtils.h"

namespace zkt {

class EMPlayerExeption : public Exception {
public:
    using Exception::Exception;
};

// What the dialogue reports to its control.
enum class TPlayerEvent {
    Progress,          // a time or percent position was answered
    StartPlay,         // the player started playing the media
    FailedOpen,        // the player cannot open the media; FailedOpen is set first
    ChangeSpeed,       // a speed was answered
    ChangeVolume,      // a volume was answered; its on-screen text has gone out
    ChangeAudioDelay,  // an audio delay was answered; its on-screen text has gone out
    ChangeFrameDrop,   // a frame-dropping mode was answered
    LogAdd,            // an output line that no answer parser took
};

// The side of the dialogue that owns the player process.
class TPlayerPeer {
public:
    // A player runs: commands can be written.
    virtual bool PlayerRunning() const = 0;
    // Writes Cmd and a line feed to the player's input.
    virtual void WriteCommand(const QString& Cmd) = 0;
    // A line of the console log: each command before it is written, each output line before it
    // is read.
    virtual void LogLine(const QString& Line) = 0;
    virtual void PlayerEvent(TPlayerEvent Event) = 0;
    // A media property was added or changed (its index), or the list was emptied (-1).
    virtual void PropChanged(int Index) = 0;

protected:
    ~TPlayerPeer() = default;
};

class TPlayerDialogue {
public:
    explicit TPlayerDialogue(TPlayerPeer& APeer);
    ~TPlayerDialogue();
    TPlayerDialogue(const TPlayerDialogue&) = delete;
    TPlayerDialogue& operator=(const TPlayerDialogue&) = delete;

    // One run of the player, in this order. BeginRun resets what the player answered, before
    // its process starts; Started follows once it runs: "quit" is pending, and a control that is
    // paused pauses the player at once.
    void BeginRun();
    void Started();
    // Sends "quit" unless this run was sent it already; false then (the caller kills).
    bool Quit();
    // The process has ended (LetGo: the control ended it or gave it up). One that ended of itself
    // before it started playing, without being told to quit, failed to open its media, and says so
    // first; then the answered state returns to its defaults and the property list empties.
    void EndRun(bool LetGo);
    // The control's timer: the time position is asked for while playing.
    void Tick();
    // Shows a paused picture anew (after the window it is drawn into was resized).
    void RedrawPaused();

    // One output line, without its line feed (a carriage return before it stays).
    void ProcessLine(const QString& Line);

    // Commands; each raises EMPlayerExeption while no player runs.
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
    // Sends nothing when the current run was asked for that speed last (at its start for 1.0, its
    // own): the speed it will play at, whether it has answered yet or not.
    void SetSpeed(double Value);
    // As SetSpeed, but the player stays paused or playing as it is: the commands carry the prefix
    // that keeps a pause.
    void SetSpeedKeepingPause(double Value);

    bool Paused() const { return FPaused; }
    // While a player runs the pause is toggled; otherwise the next run starts so.
    void SetPaused(bool Value);
    // Seconds from the start of the media.
    double Position() const { return FTimePosition - FStartTime; }
    // Sends nothing while no player runs.
    void SetPosition(double Value);
    // Seconds; 0 when no player runs or the length is unknown.
    double GetLength() const;

    const TMediaPropList& MediaProps() const { return FMediaProps; }
    bool FailedOpen() const { return FFailedOpen; }
    // The current run has started playing its media ("Starting playback..."): from then on the
    // player reads its commands, "quit" among them.
    bool PlaybackStarted() const { return MediaOpened; }
    // The current run plays its media without a picture ("Video: no video", told before playback
    // starts): it tells no video size.
    bool PlaysWithoutPicture() const { return MediaOpened && NoPicture; }
    // The last run ended of itself while its media was open, without telling why (as a player
    // that crashed does); false while a run is active.
    bool EndedUnexpectedly() const { return FEndedUnexpectedly; }
    // The last run ended of itself having found a sound in its media and nothing it could play
    // ("No stream found."): a media without picture, played without its sound. It opened all the
    // same. False while a run is active.
    bool FoundOnlySound() const { return FFoundOnlySound; }
    double TimePosition() const { return FTimePosition; }  // on the media's own clock
    double StartTime() const { return FStartTime; }
    int32_t PercentPosition() const { return FPercentPosition; }
    double Speed() const { return FSpeed; }
    bool SpeedChanged() const { return FSpeedChanged; }
    double Volume() const { return FVolume; }
    double AudioDelay() const { return FAudioDelay; }
    bool Mute() const { return FMute; }
    uint8_t FrameDrop() const { return FFrameDrop; }

private:
    // What a run starts with and returns to at its end.
    void ResetAnswers();
    void DoChangeTimePos(double Value);
    void DoChangePercentPos(double Value);
    void DoProgress();
    void DoChangeMute(bool Value);
    void DoChangeSpeed(double Value);
    void DoChangeFrameDrop(uint8_t Value);
    void DoChangeVolume(double Value);
    void DoChangeAudioDelay(double Value);
    void DoStartPlay();
    void DoFailedOpen();

    TPlayerPeer& Peer;
    double FAudioDelay = 0;
    bool FFailedOpen = false;
    bool MediaOpened = false;  // the current run has started playing its media
    bool ExitTold = false;     // the current run has told why it ends ("ID_EXIT=")
    bool NoPicture = false;    // the current run has told that its media has no picture
    bool NoStream = false;     // the current run has found no stream it could play
    bool FEndedUnexpectedly = false;
    bool FFoundOnlySound = false;
    bool QuitPending = false;  // "quit" not yet sent to the current run
    uint8_t FFrameDrop = 0;
    TMediaPropList FMediaProps;
    bool FMute = false;
    int32_t OSDLevel = 1;  // on-screen texts are sent while above 0
    bool FPaused = false;
    int32_t FPercentPosition = 0;
    double FSpeed = 1.0;
    double SpeedAsked = 1.0;  // the speed last asked of the current run
    bool FSpeedChanged = false;
    double FTimePosition = 0;
    double FStartTime = 0;
    // Nothing reads it yet: kept as the last request's time for diagnosis.
    uint32_t LastTimeRequest = 0;  // tick count (ms) of the last time-position request
    double FVolume = 10.0;
};

}  // namespace zkt
