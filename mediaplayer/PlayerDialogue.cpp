/*
 * Runs the text dialogue with the player through the peer. Commands go out through SendCommand,
 * which logs each one and refuses while no player runs. Each output line comes back through
 * ProcessLine, which tries the answer parsers in turn, records the answered state and fires a peer
 * event. A run goes BeginRun, Started, then Quit or the process's own end, then EndRun, which
 * judges how the run ended from the flags ProcessLine gathered.
 */
#include "PlayerDialogue.h"

#include <chrono>

namespace zkt {

namespace {

uint32_t TickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An answer line "<Key>=<value>": its key compared upper-cased, the value trimmed.
bool AnswerValue(const QString& Line, QLatin1String Key, QString& Value)
{
    // The first Key.size() characters are compared upper-cased, and the '=' is searched from there
    // on, so "ans_volume = 5" yields "5".
    if (Line.size() < Key.size() || Line.left(Key.size()).toUpper() != Key)
        return false;
    const qsizetype eq = Line.indexOf(u'=', Key.size());
    if (eq < 0)
        return false;
    Value = TrimText(Line.mid(eq + 1));
    return true;
}

bool NumberAnswer(const QString& Line, QLatin1String Key, double& Number)
{
    QString value;
    return AnswerValue(Line, Key, value) && !value.isEmpty() && ParseNumber(value, u'.', Number);
}

}  // namespace

TPlayerDialogue::TPlayerDialogue(TPlayerPeer& APeer) : Peer(APeer)
{
    FMediaProps.OnChange = [this](TMediaPropList&, int Index) { Peer.PropChanged(Index); };
}

TPlayerDialogue::~TPlayerDialogue()
{
    // The list's own end reports nothing: its owner is going.
    FMediaProps.OnChange = nullptr;
}

// ---- the run ---------------------------------------------------------------------------------

void TPlayerDialogue::ResetAnswers()
{
    // FPaused is not reset: a pause set between runs makes Started pause the new player.
    FAudioDelay = 0;
    FFrameDrop = 0;
    FMute = false;
    OSDLevel = 1;
    FPercentPosition = 0;
    FSpeed = 1.0;
    FTimePosition = 0;
    FVolume = 10.0;
}

void TPlayerDialogue::BeginRun()
{
    ResetAnswers();
    FFailedOpen = false;
    MediaOpened = false;
    ExitTold = false;
    NoPicture = false;
    NoStream = false;
    FEndedUnexpectedly = false;
    FFoundOnlySound = false;
    // SpeedAsked returns to 1.0, the speed a new player starts at, so SetSpeed(1.0) sends nothing
    // until another speed has been asked.
    SpeedAsked = 1.0;
    // Nothing to quit until the player has started.
    QuitPending = false;
}

void TPlayerDialogue::Started()
{
    QuitPending = true;
    if (FPaused)
        SendCommand(QStringLiteral("pause"));
}

bool TPlayerDialogue::Quit()
{
    if (!QuitPending)
        return false;
    // When the player is gone, SendCommand throws here and QuitPending stays true.
    SendQuit();
    QuitPending = false;
    return true;
}

void TPlayerDialogue::EndRun(bool LetGo)
{
    // A run ended of itself when no quit was sent and the control did not end it. Example: no
    // quit, LetGo false, "No stream found" seen, AUDIO_ID listed and VIDEO_ID not: FoundOnlySound
    // is set and no failed open is reported.
    const bool endedOfItself = QuitPending && !LetGo;
    FFoundOnlySound = endedOfItself && NoStream && FMediaProps.IndexOf(QStringLiteral("AUDIO_ID")) >= 0
                      && FMediaProps.IndexOf(QStringLiteral("VIDEO_ID")) < 0;
    // A player that ends of itself before it opened the media could not play it (a file of
    // another kind, say), though it never said "Failed to open".
    if (endedOfItself && !MediaOpened && !FFailedOpen && !FFoundOnlySound)
        DoFailedOpen();
    // The end of the media, a quit or an error, each is told; a crash is not.
    FEndedUnexpectedly = endedOfItself && MediaOpened && !FFailedOpen && !ExitTold;
    ResetAnswers();
    FSpeedChanged = false;
    // Cleared only after the checks above, which read AUDIO_ID and VIDEO_ID from it.
    FMediaProps.Clear();
}

void TPlayerDialogue::Tick()
{
    LastTimeRequest = 0;
    if (Peer.PlayerRunning() && !FPaused)
        RequestTimePos();
}

void TPlayerDialogue::RedrawPaused()
{
    // A seek by nothing draws the picture again and keeps it paused.
    if (Peer.PlayerRunning() && FPaused && MediaOpened)
        SendCommand(QStringLiteral("pausing_keep seek 0 0"));
}

// ---- commands --------------------------------------------------------------------------------

void TPlayerDialogue::SendCommand(const QString& Cmd)
{
    if (!Peer.PlayerRunning())
        throw EMPlayerExeption("mplayer not active, can't send command\r\n" + Cmd.toStdString());
    Peer.LogLine(Cmd);
    Peer.WriteCommand(Cmd);
}

void TPlayerDialogue::GetProperty(const QString& Name)
{
    if (!Peer.PlayerRunning())
        throw EMPlayerExeption("mplayer not active, can't get property\r\n" + Name.toStdString());
    SendCommand(QStringLiteral("get_property ") + Name);
}

void TPlayerDialogue::SetProperty(const QString& Name, const QString& Value)
{
    if (!Peer.PlayerRunning())
        throw EMPlayerExeption("mplayer not active, can't set property\r\n" + Name.toStdString());
    SendCommand(QStringLiteral("set_property ") + Name + u' ' + Value);
}

void TPlayerDialogue::Seek(double Seconds)
{
    // The trailing 2 asks for an absolute seek in seconds, and pausing_keep leaves a pause in
    // place.
    SendCommand(QStringLiteral("pausing_keep seek ") + FormatNumber(u'.', Seconds) + QStringLiteral(" 2"));
}

void TPlayerDialogue::RequestTimePos()
{
    SendCommand(QStringLiteral("pausing_keep_force get_time_pos"));
    LastTimeRequest = TickCount();
}

void TPlayerDialogue::FrameStep()
{
    RequestTimePos();
    SendCommand(QStringLiteral("frame_step"));
    LastTimeRequest = 0;
    FPaused = true;
}

void TPlayerDialogue::TogglePause()
{
    RequestTimePos();
    SendCommand(QStringLiteral("pause"));
    // FPaused is flipped without waiting for an answer, so it follows the commands sent, not a
    // report from the player.
    FPaused = !FPaused;
    if (FPaused)
        LastTimeRequest = 0;
}

void TPlayerDialogue::SendQuit() { SendCommand(QStringLiteral("quit")); }

void TPlayerDialogue::SetSpeed(double Value)
{
    // The test is against the speed last asked, not the speed answered, so a repeated request is
    // dropped even before the first answer arrives.
    if (Value == SpeedAsked)
        return;
    SetProperty(QStringLiteral("speed"), FormatNumber(u'.', Value));
    SpeedAsked = Value;
    GetProperty(QStringLiteral("speed"));
    // A command without a pausing prefix resumes playback.
    FPaused = false;
}

void TPlayerDialogue::SetSpeedKeepingPause(double Value)
{
    if (Value == SpeedAsked)
        return;
    // The same commands as SetSpeed with the pause-keeping prefix, so FPaused is left untouched.
    SendCommand(QStringLiteral("pausing_keep_force set_property speed ") + FormatNumber(u'.', Value));
    SpeedAsked = Value;
    SendCommand(QStringLiteral("pausing_keep_force get_property speed"));
}

void TPlayerDialogue::SetPaused(bool Value)
{
    if (Value == FPaused)
        return;
    // While no player runs only the flag changes. Started applies it to the next run.
    if (Peer.PlayerRunning())
        TogglePause();
    else
        FPaused = Value;
}

void TPlayerDialogue::SetPosition(double Value)
{
    // The player counts absolute seeks from the media's first time stamp already.
    if (Peer.PlayerRunning())
        Seek(Value);
}

double TPlayerDialogue::GetLength() const
{
    double length = 0;
    // The length comes from the ID_LENGTH line in the property list.
    if (!Peer.PlayerRunning() || !ParseNumber(FMediaProps.ValueByName(QStringLiteral("LENGTH")), u'.', length))
        return 0;
    return length;
}

// ---- answers ---------------------------------------------------------------------------------

void TPlayerDialogue::ProcessLine(const QString& Line)
{
    Peer.LogLine(Line);
    // After a failed open each further line is only logged, so no answer or event follows the
    // FailedOpen event.
    if (FFailedOpen)
        return;
    double n = 0;
    QString value;
    if (NumberAnswer(Line, QLatin1String("ANS_TIME_POSITION"), n)) {
        DoChangeTimePos(n);
    } else if (NumberAnswer(Line, QLatin1String("ANS_PERCENT_POSITION"), n)) {
        DoChangePercentPos(n);
    } else if (AnswerValue(Line, QLatin1String("ANS_MUTE"), value) && !value.isEmpty()) {
        DoChangeMute(value.toUpper() != QLatin1String("NO"));
    } else if (NumberAnswer(Line, QLatin1String("ANS_SPEED"), n)) {
        DoChangeSpeed(n);
    } else if (AnswerValue(Line, QLatin1String("ANS_FRAMEDROPPING"), value) && value.size() == 1 && value[0] >= u'0'
               && value[0] <= u'2') {
        // The control numbers the modes otherwise than the player.
        static constexpr uint8_t FromPlayer[3] = {2, 0, 1};
        // Example: the player's "0" becomes mode 2, "1" becomes 0 and "2" becomes 1.
        DoChangeFrameDrop(FromPlayer[value[0].unicode() - u'0']);
    } else if (NumberAnswer(Line, QLatin1String("ANS_VOLUME"), n)) {
        DoChangeVolume(n);
    } else if (Line.size() >= 17 && Line.left(17).toUpper() == QLatin1String("STARTING PLAYBACK")) {
        MediaOpened = true;
        DoStartPlay();
    } else if (NumberAnswer(Line, QLatin1String("ANS_AUDIO_DELAY"), n)) {
        DoChangeAudioDelay(n);
    } else if (Line.startsWith(QLatin1String("ID_START_TIME=")) && ParseNumber(Line.mid(14), u'.', n)) {
        FStartTime = n;
    } else {
        // These flags only turn on within a run; BeginRun clears them. Each line that reaches this
        // branch fires LogAdd.
        ExitTold = ExitTold || Line.startsWith(QLatin1String("ID_EXIT="));
        NoPicture = NoPicture || Line.startsWith(QLatin1String("Video: no video"));
        NoStream = NoStream || Line.startsWith(QLatin1String("No stream found"));
        FMediaProps.ParseLine(Line);
        Peer.PlayerEvent(TPlayerEvent::LogAdd);
        // Checked after LogAdd, so the failing line has been logged and announced before
        // FailedOpen is reported.
        if (TrimText(Line).startsWith(QLatin1String("Failed to open")))
            DoFailedOpen();
    }
}

void TPlayerDialogue::DoChangeTimePos(double Value)
{
    FTimePosition = Value;
    try {
        DoProgress();
    } catch (...) {
        // A failing progress handler must not stop the dialogue.
    }
}

void TPlayerDialogue::DoChangePercentPos(double Value)
{
    try {
        // A percentage beyond 32 bits keeps the previous value, but progress is still reported.
        FPercentPosition = TryRound32(Value).value_or(FPercentPosition);
        DoProgress();
    } catch (...) {
        // As for the time position.
    }
}

void TPlayerDialogue::DoProgress() { Peer.PlayerEvent(TPlayerEvent::Progress); }

void TPlayerDialogue::DoChangeMute(bool Value) { FMute = Value; }

void TPlayerDialogue::DoChangeSpeed(double Value)
{
    FSpeed = Value;
    // SpeedChanged tells whether the answered speed differs from normal, not whether it differs
    // from the last answer.
    FSpeedChanged = Value != 1.0;
    Peer.PlayerEvent(TPlayerEvent::ChangeSpeed);
}

void TPlayerDialogue::DoChangeFrameDrop(uint8_t Value)
{
    FFrameDrop = Value;
    Peer.PlayerEvent(TPlayerEvent::ChangeFrameDrop);
}

void TPlayerDialogue::DoChangeVolume(double Value)
{
    FVolume = Value;
    // If the player has stopped running, SendCommand throws here and the event does not fire.
    if (OSDLevel > 0)
        SendCommand(QStringLiteral("osd_show_property_text volume:") + FormatNumber(u'.', FVolume));
    Peer.PlayerEvent(TPlayerEvent::ChangeVolume);
}

void TPlayerDialogue::DoChangeAudioDelay(double Value)
{
    FAudioDelay = Value;
    if (OSDLevel > 0)
        SendCommand(QStringLiteral("osd_show_property_text AudioDelay:") + FormatNumber(u'.', FAudioDelay));
    Peer.PlayerEvent(TPlayerEvent::ChangeAudioDelay);
}

void TPlayerDialogue::DoStartPlay() { Peer.PlayerEvent(TPlayerEvent::StartPlay); }

void TPlayerDialogue::DoFailedOpen()
{
    // Set before the event, so handlers see FailedOpen true. From then on ProcessLine only logs.
    FFailedOpen = true;
    Peer.PlayerEvent(TPlayerEvent::FailedOpen);
}

}  // namespace zkt
