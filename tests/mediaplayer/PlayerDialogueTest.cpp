// The player's dialogue without a window or a process: output lines fed in, the commands it
// writes, the console log and the events read back from a recording peer.
#include "PlayerDialogue.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DecimalComma.h"

namespace zkt {
namespace {

using Texts = std::vector<std::string>;
using Events = std::vector<TPlayerEvent>;
using E = TPlayerEvent;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// The process side: what would reach the player's input, the console log and the events.
struct Recorder final : TPlayerPeer {
    // Returned by PlayerRunning; the cases switch it to mimic a player before its start, during a
    // run and after its end.
    bool Running = true;
    bool FailProgress = false;  // the progress handler raises
    Texts Sent;
    Texts Log;
    Events Fired;
    // Indices reported by the property list, -1 when it was emptied.
    std::vector<int> PropChanges;

    bool PlayerRunning() const override { return Running; }
    void WriteCommand(const QString& Cmd) override { Sent.push_back(Cmd.toStdString()); }
    void LogLine(const QString& Line) override { Log.push_back(Line.toStdString()); }
    void PlayerEvent(TPlayerEvent Event) override
    {
        // Recorded before the throw below, so Fired lists the Progress event even when its handler
        // fails.
        Fired.push_back(Event);
        if (FailProgress && Event == TPlayerEvent::Progress)
            throw std::runtime_error("handler failed");
    }
    void PropChanged(int Index) override { PropChanges.push_back(Index); }
};

// A dialogue of a run whose player has started.
struct PlayerRun {
    Recorder Peer;
    TPlayerDialogue Dialogue{Peer};

    // Running is false while the pause wish is set and the run begins, so nothing goes out then;
    // Started() with Running true sends "pause" for a paused run, and Sent and Log are cleared so
    // each case sees only what follows.
    explicit PlayerRun(bool Paused = false)
    {
        Peer.Running = false;
        Dialogue.SetPaused(Paused);
        Dialogue.BeginRun();
        Peer.Running = true;
        Dialogue.Started();
        Peer.Sent.clear();
        Peer.Log.clear();
    }
    // Feeds lines in order through ProcessLine, the same path a player's output takes.
    void Feed(std::initializer_list<const char*> Lines)
    {
        for (const char* line : Lines)
            Dialogue.ProcessLine(line);
    }
};

TEST(PlayerDialogue, AnswersSetTheirStateFireTheirEventAndSendOnlyOnScreenTexts)
{
    // One output line per case, the events and commands it must produce and a check of the state
    // it leaves; each case gets a fresh run that is not paused.
    const struct {
        const char* line;
        Events fired;
        Texts sent;
        std::function<void(const TPlayerDialogue&)> check;
    } cases[] = {
        {"ANS_TIME_POSITION=12.3\r",
         {E::Progress},
         {},
         [](const TPlayerDialogue& d) { EXPECT_DOUBLE_EQ(d.TimePosition(), 12.3); }},
        {"ANS_PERCENT_POSITION=41.5",
         {E::Progress},
         {},
         [](const TPlayerDialogue& d) { EXPECT_EQ(d.PercentPosition(), 42); }},
        {"ANS_VOLUME=55.5",
         {E::ChangeVolume},
         {"osd_show_property_text volume:+55.50"},
         [](const TPlayerDialogue& d) { EXPECT_DOUBLE_EQ(d.Volume(), 55.5); }},
        {"ans_audio_delay= -0.1 ",
         {E::ChangeAudioDelay},
         {"osd_show_property_text AudioDelay:-0.10"},
         [](const TPlayerDialogue& d) { EXPECT_DOUBLE_EQ(d.AudioDelay(), -0.1); }},
        {"ANS_SPEED=0.33",
         {E::ChangeSpeed},
         {},
         [](const TPlayerDialogue& d) {
             // 0.33 differs from the 1.0 a run starts with, so the speed counts as changed.
             EXPECT_DOUBLE_EQ(d.Speed(), 0.33);
             EXPECT_TRUE(d.SpeedChanged());
         }},
        {"ANS_FRAMEDROPPING=2",
         {E::ChangeFrameDrop},
         {},
         [](const TPlayerDialogue& d) { EXPECT_EQ(d.FrameDrop(), 1); }},
        {"ans_speed=1.50",
         {E::ChangeSpeed},
         {},
         [](const TPlayerDialogue& d) {
             // Answer keys match without regard to case, as "ans_speed", "ANS_speed" and
             // "ans_audio_delay" show, and blanks around the value are trimmed.
             EXPECT_DOUBLE_EQ(d.Speed(), 1.5);
             EXPECT_TRUE(d.SpeedChanged());
         }},
        {"ANS_speed=1.000000", {E::ChangeSpeed}, {}, [](const TPlayerDialogue& d) { EXPECT_FALSE(d.SpeedChanged()); }},
        {"ANS_FRAMEDROPPING=0",
         {E::ChangeFrameDrop},
         {},
         [](const TPlayerDialogue& d) { EXPECT_EQ(d.FrameDrop(), 2); }},
        {"ANS_MUTE=Yes", {}, {}, [](const TPlayerDialogue& d) { EXPECT_TRUE(d.Mute()); }},
        {"ANS_MUTE=yes", {}, {}, [](const TPlayerDialogue& d) { EXPECT_TRUE(d.Mute()); }},
        {"ANS_MUTE=no", {}, {}, [](const TPlayerDialogue& d) { EXPECT_FALSE(d.Mute()); }},
        {"starting playback...", {E::StartPlay}, {}, [](const TPlayerDialogue&) {}},
        {"Starting playback...", {E::StartPlay}, {}, [](const TPlayerDialogue&) {}},
        {"ID_START_TIME=0.00", {}, {}, [](const TPlayerDialogue& d) { EXPECT_DOUBLE_EQ(d.StartTime(), 0); }},
        {"ID_START_TIME=5.00",
         {},
         {},
         [](const TPlayerDialogue& d) {
             // A numeric start time is kept by the dialogue; only a non-numeric one such as "soon"
             // falls through to the property list.
             EXPECT_DOUBLE_EQ(d.StartTime(), 5.0);
             EXPECT_EQ(d.MediaProps().Count(), 0);  // not offered to the property list
         }},
        // Not answers: the property list and the log event take them.
        {"ANS_VOLUME=55,5", {E::LogAdd}, {}, [](const TPlayerDialogue& d) { EXPECT_DOUBLE_EQ(d.Volume(), 10.0); }},
        {"ANS_SPEED=1,5", {E::LogAdd}, {}, [](const TPlayerDialogue& d) { EXPECT_DOUBLE_EQ(d.Speed(), 1.0); }},
        {"ANS_FRAMEDROPPING=3", {E::LogAdd}, {}, [](const TPlayerDialogue& d) { EXPECT_EQ(d.FrameDrop(), 0); }},
        {"ANS_TIME_POSITION=",
         {E::LogAdd},
         {},
         [](const TPlayerDialogue& d) { EXPECT_DOUBLE_EQ(d.TimePosition(), 0); }},
        {"ANS_MUTE=", {E::LogAdd}, {}, [](const TPlayerDialogue& d) { EXPECT_FALSE(d.Mute()); }},
        {"ANS_ERROR=PROPERTY_UNAVAILABLE", {E::LogAdd}, {}, [](const TPlayerDialogue&) {}},
        {"Starting playbac", {E::LogAdd}, {}, [](const TPlayerDialogue&) {}},
        {"ID_LENGTH=95.25",
         {E::LogAdd},
         {},
         [](const TPlayerDialogue& d) { EXPECT_EQ(d.MediaProps().ValueByName("LENGTH").toStdString(), "95.25"); }},
        {"VO: [null] 160x120 => 160x120 Planar YV12 ",
         {E::LogAdd},
         {},
         [](const TPlayerDialogue& d) { EXPECT_EQ(d.MediaProps().Count(), 2); }},
        {"ID_START_TIME=soon",
         {E::LogAdd},
         {},
         [](const TPlayerDialogue& d) { EXPECT_EQ(d.MediaProps().ValueByName("START_TIME").toStdString(), "soon"); }},
        {"Failed to open clip.avi.",
         {E::LogAdd, E::FailedOpen},
         {},
         [](const TPlayerDialogue& d) { EXPECT_TRUE(d.FailedOpen()); }},
        {"Failed to open",
         {E::LogAdd, E::FailedOpen},
         {},
         [](const TPlayerDialogue& d) { EXPECT_TRUE(d.FailedOpen()); }},
        {"  \tFailed to open /tmp/none.avi.",
         {E::LogAdd, E::FailedOpen},
         {},
         [](const TPlayerDialogue& d) { EXPECT_TRUE(d.FailedOpen()); }},
        {"Failed to ope", {E::LogAdd}, {}, [](const TPlayerDialogue& d) { EXPECT_FALSE(d.FailedOpen()); }},
    };
    // From the table: percent 41.5 rounds to 42; volume and audio delay answers send on-screen
    // text with a sign and two decimals; FRAMEDROPPING 2 reads as 1 and 0 as 2 while 3 is refused;
    // comma numbers are not answers and leave the defaults, volume 10 and speed 1; "Failed to
    // open" after leading blanks marks the failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PlayerRun r;
        r.Feed({c.line});
        EXPECT_EQ(r.Peer.Fired, c.fired);
        EXPECT_EQ(r.Peer.Sent, c.sent);
        // The line is logged before anything it sends.
        ASSERT_FALSE(r.Peer.Log.empty());
        // Log[0] being the fed line shows the line is logged before any on-screen command sent for
        // it.
        EXPECT_EQ(r.Peer.Log[0], c.line);
        c.check(r.Dialogue);
    }
}

TEST(PlayerDialogue, AfterAFailedOpenOnlyTheLogSeesLines)
{
    PlayerRun r;
    // After the failure line, later answers and ID lines are only logged: they change neither
    // position nor properties and fire no further event.
    r.Feed({"Failed to open /tmp/none.avi.", "ANS_TIME_POSITION=3.0", "ID_LENGTH=3.00"});
    EXPECT_EQ(r.Peer.Fired, (Events{E::LogAdd, E::FailedOpen}));
    EXPECT_DOUBLE_EQ(r.Dialogue.TimePosition(), 0);
    EXPECT_EQ(r.Dialogue.MediaProps().Count(), 0);
    EXPECT_EQ(r.Peer.Log, (Texts{"Failed to open /tmp/none.avi.", "ANS_TIME_POSITION=3.0", "ID_LENGTH=3.00"}));
}

TEST(PlayerDialogue, AFailingProgressHandlerIsDiscarded)
{
    PlayerRun r;
    r.Peer.FailProgress = true;
    // The handler's exception is swallowed inside ProcessLine, and both positions are still taken.
    EXPECT_NO_THROW(r.Feed({"ANS_TIME_POSITION=1.0", "ANS_PERCENT_POSITION=33"}));
    EXPECT_EQ(r.Peer.Fired, (Events{E::Progress, E::Progress}));
    EXPECT_DOUBLE_EQ(r.Dialogue.TimePosition(), 1.0);
    EXPECT_EQ(r.Dialogue.PercentPosition(), 33);
}

// Each operation's commands, in the order they reach the player, and what it leaves paused.
TEST(PlayerDialogue, CommandsTheirTextsAndThePauseTheyLeave)
{
    // Each case: the pause state before, one operation, the exact commands in order, and Paused()
    // after.
    const struct {
        const char* name;
        bool pausedBefore;
        std::function<void(TPlayerDialogue&)> op;
        Texts sent;
        bool pausedAfter;
    } cases[] = {
        {"seek keeps playing", false, [](TPlayerDialogue& d) { d.Seek(1.5); }, {"pausing_keep seek +1.50 2"}, false},
        {"seek keeps the pause",
         true,
         [](TPlayerDialogue& d) { d.SetPosition(0.125); },
         {"pausing_keep seek +0.12 2"},
         true},
        {"time request",
         false,
         [](TPlayerDialogue& d) { d.RequestTimePos(); },
         {"pausing_keep_force get_time_pos"},
         false},
        {"frame step pauses",
         false,
         [](TPlayerDialogue& d) { d.FrameStep(); },
         {"pausing_keep_force get_time_pos", "frame_step"},
         true},
        {"pause",
         false,
         [](TPlayerDialogue& d) { d.SetPaused(true); },
         {"pausing_keep_force get_time_pos", "pause"},
         true},
        {"unpause",
         true,
         [](TPlayerDialogue& d) { d.TogglePause(); },
         {"pausing_keep_force get_time_pos", "pause"},
         false},
        {"pause again", true, [](TPlayerDialogue& d) { d.SetPaused(true); }, {}, true},
        // A command without a pausing prefix resumes playback.
        {"speed resumes",
         true,
         [](TPlayerDialogue& d) { d.SetSpeed(3.0); },
         {"set_property speed +3.00", "get_property speed"},
         false},
        {"speed unchanged", true, [](TPlayerDialogue& d) { d.SetSpeed(1.0); }, {}, true},
        {"speed keeping a pause",
         true,
         [](TPlayerDialogue& d) { d.SetSpeedKeepingPause(0.33); },
         {"pausing_keep_force set_property speed +0.33", "pausing_keep_force get_property speed"},
         true},
        {"speed keeping playback",
         false,
         [](TPlayerDialogue& d) { d.SetSpeedKeepingPause(3.0); },
         {"pausing_keep_force set_property speed +3.00", "pausing_keep_force get_property speed"},
         false},
        {"speed unchanged, keeping a pause", true, [](TPlayerDialogue& d) { d.SetSpeedKeepingPause(1.0); }, {}, true},
        {"property", false, [](TPlayerDialogue& d) { d.GetProperty("volume"); }, {"get_property volume"}, false},
        {"quit", false, [](TPlayerDialogue& d) { d.SendQuit(); }, {"quit"}, false},
    };
    // Numbers go out in the sign-and-two-decimals form FormatNumber produces, so
    // SetPosition(0.125) seeks to +0.12; seeks use "pausing_keep" and keep whatever pause there
    // was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRun r(c.pausedBefore);
        c.op(r.Dialogue);
        // FrameStep, pause and unpause first ask for the time position, then send their command;
        // SetPaused to the state already held sends nothing.
        EXPECT_EQ(r.Peer.Sent, c.sent);
        EXPECT_EQ(r.Peer.Log, c.sent);  // each command is logged as it goes out
        // A plain set_property resumes playback, so SetSpeed leaves the run unpaused;
        // SetSpeedKeepingPause prefixes both commands with pausing_keep_force and keeps the pause
        // as it was; asking for 1.0 at the start of a run sends nothing.
        EXPECT_EQ(r.Dialogue.Paused(), c.pausedAfter);
    }
}

// A speed goes out unless the run was asked for it last, whatever the player has answered so far:
// a start asks for the chosen speed, and a choice clicked before the answer comes must still go
// out. A run starts at the player's own speed, 1.0.
TEST(PlayerDialogue, ASpeedIsSentUnlessTheRunWasAskedForItLast)
{
    // Ends the run as a normal exit and begins the next one, with Running false in between as in
    // PlayerRun.
    const auto newRun = [](PlayerRun& r) {
        r.Peer.Running = false;
        r.Dialogue.EndRun(false);
        r.Dialogue.BeginRun();
        r.Peer.Running = true;
        r.Dialogue.Started();
    };
    const struct {
        const char* name;
        std::function<void(PlayerRun&)> ops;
        Texts sent;
    } cases[] = {
        {"a choice during a start at another speed",
         [](PlayerRun& r) {
             // 0.33 was the last speed asked, so 1.0 goes out although the run began at 1.0.
             r.Dialogue.SetSpeedKeepingPause(0.33);
             r.Dialogue.SetSpeed(1.0);
         },
         {"pausing_keep_force set_property speed +0.33", "pausing_keep_force get_property speed",
          "set_property speed +1.00", "get_property speed"}},
        {"two choices before an answer",
         [](PlayerRun& r) {
             // No answer arrives between the two requests, and both go out.
             r.Dialogue.SetSpeed(3.0);
             r.Dialogue.SetSpeed(1.0);
         },
         {"set_property speed +3.00", "get_property speed", "set_property speed +1.00", "get_property speed"}},
        {"the speed asked last, an earlier one answered",
         [](PlayerRun& r) {
             r.Dialogue.SetSpeed(3.0);
             // The player's answer of 1.00 does not count: 3.0 was asked last, so the second
             // request sends nothing.
             r.Feed({"ANS_SPEED=1.00"});
             r.Dialogue.SetSpeedKeepingPause(3.0);
         },
         {"set_property speed +3.00", "get_property speed"}},
        {"a new run at the player's own speed",
         [&](PlayerRun& r) {
             r.Dialogue.SetSpeed(3.0);
             // The new run starts with 1.0 as the last speed asked, so SetSpeed(1.0) sends nothing
             // and 3.0 goes out under pausing_keep_force.
             newRun(r);
             r.Dialogue.SetSpeed(1.0);
             r.Dialogue.SetSpeedKeepingPause(3.0);
         },
         {"set_property speed +3.00", "get_property speed", "pausing_keep_force set_property speed +3.00",
          "pausing_keep_force get_property speed"}},
        // The end of a run let go is reported from the event loop, after the next run has begun.
        {"the end of the run before, reported once the next has asked",
         [](PlayerRun& r) {
             r.Dialogue.SetSpeedKeepingPause(0.33);
             // EndRun(true) without a new BeginRun leaves 0.33 as the last speed asked, so 1.0
             // still goes out.
             r.Dialogue.EndRun(true);
             r.Dialogue.SetSpeed(1.0);
         },
         {"pausing_keep_force set_property speed +0.33", "pausing_keep_force get_property speed",
          "set_property speed +1.00", "get_property speed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "pause" that Started sends for this paused run was cleared by the constructor, so
        // only speed commands are compared.
        PlayerRun r(true);
        c.ops(r);
        EXPECT_EQ(r.Peer.Sent, c.sent);
    }
}

using PlayerDialogueDecimalComma = test::DecimalComma;

TEST_F(PlayerDialogueDecimalComma, NumbersGoOutAndComeInWithAPoint)
{
    // The fixture sets every decimal setting to comma; commands still carry points and answers
    // with points are still read.
    PlayerRun r;
    r.Dialogue.Seek(2.25);
    r.Dialogue.SetSpeed(0.33);
    r.Feed({"ANS_TIME_POSITION=1.5", "ANS_VOLUME=7.25", "ID_LENGTH=95.25"});
    EXPECT_EQ(r.Peer.Sent, (Texts{"pausing_keep seek +2.25 2", "set_property speed +0.33", "get_property speed",
                                  "osd_show_property_text volume:+7.25"}));
    EXPECT_DOUBLE_EQ(r.Dialogue.TimePosition(), 1.5);
    // The length comes from the ID_LENGTH line, 95.25.
    EXPECT_DOUBLE_EQ(r.Dialogue.GetLength(), 95.25);
}

TEST(PlayerDialogue, WithoutAPlayerCommandsRaiseAndNothingIsSentOrLogged)
{
    Recorder peer;
    // With Running false from the start there is no run, so each command that needs the player
    // raises EMPlayerExeption with the text it would have sent.
    peer.Running = false;
    TPlayerDialogue d(peer);
    const auto raises = [](const char* Message) { return ThrowsMessage<EMPlayerExeption>(StrEq(Message)); };
    EXPECT_THAT([&] { d.Seek(1); }, raises("mplayer not active, can't send command\r\npausing_keep seek +1.00 2"));
    // SetSpeed raises with the property name, not with the command text.
    EXPECT_THAT([&] { d.SetSpeed(2); }, raises("mplayer not active, can't set property\r\nspeed"));
    EXPECT_THAT([&] { d.TogglePause(); },
                raises("mplayer not active, can't send command\r\npausing_keep_force get_time_pos"));
    EXPECT_THAT([&] { d.SendQuit(); }, raises("mplayer not active, can't send command\r\nquit"));
    // These wait for a player: they only keep the wish or send nothing.
    d.SetPaused(true);
    d.SetPosition(2);
    d.Tick();
    d.RedrawPaused();
    // SetPaused, SetPosition, Tick and RedrawPaused neither send, log nor raise, and the pause
    // wish is kept.
    EXPECT_TRUE(d.Paused());
    EXPECT_TRUE(peer.Sent.empty());
    EXPECT_TRUE(peer.Log.empty());
    d.ProcessLine("ID_LENGTH=3.00");
    // A line fed with no player running leaves no length, unlike the same line during a run.
    EXPECT_DOUBLE_EQ(d.GetLength(), 0);
}

TEST(PlayerDialogue, TheTimerAsksForThePositionOnlyWhilePlaying)
{
    PlayerRun playing;
    playing.Dialogue.Tick();
    // A playing run is polled with the forcing prefix, which leaves it playing; a paused run is
    // not polled.
    EXPECT_EQ(playing.Peer.Sent, (Texts{"pausing_keep_force get_time_pos"}));
    PlayerRun paused(true);
    paused.Dialogue.Tick();
    EXPECT_TRUE(paused.Peer.Sent.empty());
}

TEST(PlayerDialogue, APausedPictureIsRedrawnOnlyOnceTheMediaPlays)
{
    PlayerRun r(true);
    r.Dialogue.RedrawPaused();
    EXPECT_TRUE(r.Peer.Sent.empty());
    r.Feed({"Starting playback..."});
    r.Dialogue.RedrawPaused();
    // Once "Starting playback..." has been seen, a paused run redraws with a zero seek under
    // pausing_keep so the pause holds; unpaused, nothing is sent.
    EXPECT_EQ(r.Peer.Sent, (Texts{"pausing_keep seek 0 0"}));
    r.Dialogue.SetPaused(false);
    r.Peer.Sent.clear();
    r.Dialogue.RedrawPaused();
    EXPECT_TRUE(r.Peer.Sent.empty());
}

TEST(PlayerDialogue, ARunStartsPausedWhenTheControlIsAndQuitsOnce)
{
    Recorder peer;
    TPlayerDialogue d(peer);
    d.SetPaused(false);
    d.BeginRun();
    d.Started();
    EXPECT_TRUE(peer.Sent.empty());
    // The first Quit sends "quit" and returns true; a second returns false and sends nothing,
    // leaving the kill to the caller.
    EXPECT_TRUE(d.Quit());
    EXPECT_FALSE(d.Quit());  // the caller kills
    EXPECT_EQ(peer.Sent, (Texts{"quit"}));

    peer.Sent.clear();
    peer.Running = false;
    d.SetPaused(true);
    d.BeginRun();
    // Before Started, Quit has nothing to stop and sends nothing.
    EXPECT_FALSE(d.Quit());  // nothing to quit until the player has started
    peer.Running = true;
    d.Started();
    // Starting a run while the control is paused sends a single "pause"; unpaused, Started sends
    // nothing.
    EXPECT_EQ(peer.Sent, (Texts{"pause"}));
    EXPECT_TRUE(d.Paused());
}

// A player reads its commands once it plays; a media without picture says so before that, and
// a clip tells its size after it (mplayer's order). The next run starts knowing neither.
TEST(PlayerDialogue, PlaybackAndAPictureMissingAreWhatThePlayerTold)
{
    // Each case lists the lines fed, then whether playback started and whether the media plays
    // without picture; "Video: no video" counts only once playback starts.
    const struct {
        const char* name;
        std::initializer_list<const char*> lines;
        bool started;
        bool withoutPicture;
    } cases[] = {
        {"starting", {"Video: no video"}, false, false},
        {"a sound playing", {"Video: no video", "Starting playback..."}, true, true},
        {"a clip playing, its size still to come", {"Starting playback..."}, true, false},
        {"a clip playing", {"Starting playback...", "VO: [null] 160x120 => 160x120 Planar YV12 "}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRun r;
        for (const char* line : c.lines)
            r.Dialogue.ProcessLine(line);
        EXPECT_EQ(r.Dialogue.PlaybackStarted(), c.started);
        EXPECT_EQ(r.Dialogue.PlaysWithoutPicture(), c.withoutPicture);
        // After an end and a new BeginRun both marks are cleared, and a playback start alone does
        // not bring back the no-picture mark.
        r.Peer.Running = false;
        r.Dialogue.EndRun(false);
        r.Dialogue.BeginRun();
        EXPECT_FALSE(r.Dialogue.PlaybackStarted());
        r.Feed({"Starting playback..."});
        EXPECT_FALSE(r.Dialogue.PlaysWithoutPicture());
    }
}

TEST(PlayerDialogue, ANewRunForgetsTheAnswersButKeepsPauseStartTimeAndSpeedChange)
{
    PlayerRun r(true);
    r.Feed({"ID_START_TIME=5.00", "ANS_TIME_POSITION=6.5", "ANS_PERCENT_POSITION=50", "ANS_SPEED=2.0", "ANS_VOLUME=30",
            "ANS_AUDIO_DELAY=0.5", "ANS_MUTE=yes", "ANS_FRAMEDROPPING=2", "ID_LENGTH=9.00", "Failed to open"});
    // Position is TimePosition less StartTime: 6.5 - 5.0 = 1.5.
    EXPECT_DOUBLE_EQ(r.Dialogue.Position(), 1.5);
    // BeginRun without EndRun: answers go back to their defaults (speed 1, volume 10, the rest
    // zero or false), while the pause wish, start time, speed-changed mark and property list stay.
    r.Dialogue.BeginRun();
    EXPECT_FALSE(r.Dialogue.FailedOpen());
    EXPECT_DOUBLE_EQ(r.Dialogue.TimePosition(), 0);
    EXPECT_EQ(r.Dialogue.PercentPosition(), 0);
    EXPECT_DOUBLE_EQ(r.Dialogue.Speed(), 1.0);
    EXPECT_DOUBLE_EQ(r.Dialogue.Volume(), 10.0);
    EXPECT_DOUBLE_EQ(r.Dialogue.AudioDelay(), 0);
    EXPECT_FALSE(r.Dialogue.Mute());
    EXPECT_EQ(r.Dialogue.FrameDrop(), 0);
    EXPECT_TRUE(r.Dialogue.Paused());
    EXPECT_DOUBLE_EQ(r.Dialogue.StartTime(), 5.0);
    EXPECT_TRUE(r.Dialogue.SpeedChanged());
    EXPECT_EQ(r.Dialogue.MediaProps().Count(), 1);  // emptied at the end of a run only
}

// The end of the player's process: only a player that ended of itself before it started playing
// failed to open its media. A sound without picture played without its sound holds nothing to
// play, so the player ends before playback as well (as mplayer tells it, with -nosound): it opened.
TEST(PlayerDialogue, TheEndOfARunBeforePlaybackIsAFailedOpen)
{
    // Output of a sound-only media with no stream, ending with ID_EXIT=EOF: four logged lines and
    // no FailedOpen.
    const auto onlySound = [](PlayerRun& r) {
        r.Feed({"ID_AUDIO_ID=0", "Audio only file format detected.", "No stream found.", "ID_EXIT=EOF"});
    };
    const struct {
        const char* name;
        std::function<void(PlayerRun&)> before;
        bool killed;
        Events fired;
        bool onlySound = false;
    } cases[] = {
        {"ended of itself", [](PlayerRun&) {}, false, {E::FailedOpen}},
        {"a file of another kind",
         [](PlayerRun& r) {
             r.Feed({"LAVF_header: av_open_input_stream() failed", "ID_EXIT=EOF"});
         },
         false,
         {E::LogAdd, E::LogAdd, E::FailedOpen}},
        {"only a sound, without its sound", onlySound, false, {E::LogAdd, E::LogAdd, E::LogAdd, E::LogAdd}, true},
        {"only a sound, killed", onlySound, true, {E::LogAdd, E::LogAdd, E::LogAdd, E::LogAdd}},
        {"a picture and a sound, no stream found",
         [](PlayerRun& r) {
             r.Feed({"ID_VIDEO_ID=0", "ID_AUDIO_ID=0", "No stream found."});
         },
         false,
         {E::LogAdd, E::LogAdd, E::LogAdd, E::FailedOpen}},
        {"ended after playback started", [](PlayerRun& r) { r.Feed({"Starting playback..."}); }, false, {E::StartPlay}},
        {"killed", [](PlayerRun&) {}, true, {}},
        {"quit", [](PlayerRun& r) { r.Dialogue.Quit(); }, false, {}},
        {"reported the failure itself",
         [](PlayerRun& r) { r.Feed({"Failed to open x"}); },
         false,
         {E::LogAdd, E::FailedOpen}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRun r;
        // A speed answer of 3.0 is set up and its event cleared first, so each case can check that
        // EndRun puts the speed back to 1.0 and clears SpeedChanged.
        r.Feed({"ANS_SPEED=3.0"});
        r.Peer.Fired.clear();
        c.before(r);
        r.Peer.Running = false;
        // Per the table, FailedOpen fires at the end for a self-end before playback, even after
        // ID_EXIT=EOF or after "No stream found." with a picture stream; it does not fire after a
        // kill, a quit, started playback or the sound-only output, and a failure already told is
        // not fired again.
        r.Dialogue.EndRun(c.killed);
        EXPECT_EQ(r.Peer.Fired, c.fired);
        // FailedOpen() is true exactly when the last recorded event was FailedOpen.
        EXPECT_EQ(r.Dialogue.FailedOpen(), !c.fired.empty() && c.fired.back() == E::FailedOpen);
        // FoundOnlySound is set for the sound-only output that ended by itself, not when it was
        // killed.
        EXPECT_EQ(r.Dialogue.FoundOnlySound(), c.onlySound);
        EXPECT_DOUBLE_EQ(r.Dialogue.Speed(), 1.0);
        EXPECT_FALSE(r.Dialogue.SpeedChanged());
        r.Dialogue.BeginRun();
        EXPECT_FALSE(r.Dialogue.FoundOnlySound());
    }
}

// A player tells why it ends ("ID_EXIT=": the end of its media, a quit, an error); one that ends
// of itself while playing without telling it, as a crash does, ended unexpectedly. The next run
// starts without that mark, and without what this one told: dying untold, it is reported.
TEST(PlayerDialogue, OnlyAnUntoldEndOfItselfWhilePlayingIsUnexpected)
{
    const struct {
        const char* name;
        std::initializer_list<const char*> lines;
        bool quit;
        bool killed;
        bool unexpected;
    } cases[] = {
        {"crashed",
         {"Starting playback...", "MPlayer interrupted by signal 11 in module: decode_video"},
         false,
         false,
         true},
        {"ended without a word", {"Starting playback..."}, false, false, true},
        {"end of the media", {"Starting playback...", "ID_EXIT=EOF"}, false, false, false},
        {"quit", {"Starting playback..."}, true, false, false},
        {"killed", {"Starting playback..."}, false, true, false},
        {"before playback", {}, false, false, false},
    };
    // After the first run's verdict, each case checks that the next run starts clear and that a
    // crash after its playback start counts as unexpected, whatever the first run did.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRun r;
        for (const char* line : c.lines)
            r.Dialogue.ProcessLine(line);
        if (c.quit)
            r.Dialogue.Quit();
        // Before EndRun nothing is unexpected yet; the verdict is made at the end.
        EXPECT_FALSE(r.Dialogue.EndedUnexpectedly());
        r.Peer.Running = false;
        r.Dialogue.EndRun(c.killed);
        // Unexpected only for a self-end after playback started without ID_EXIT; the crash message
        // does not count as a told end, while ID_EXIT, a quit, a kill or no playback rule it out.
        EXPECT_EQ(r.Dialogue.EndedUnexpectedly(), c.unexpected);
        r.Dialogue.BeginRun();
        EXPECT_FALSE(r.Dialogue.EndedUnexpectedly());
        r.Peer.Running = true;
        r.Dialogue.Started();
        r.Feed({"Starting playback...", "MPlayer interrupted by signal 11 in module: decode_video"});
        r.Peer.Running = false;
        r.Dialogue.EndRun(false);
        EXPECT_TRUE(r.Dialogue.EndedUnexpectedly());
    }
}

TEST(PlayerDialogue, TheEndOfARunEmptiesThePropertiesOnce)
{
    PlayerRun r;
    r.Feed({"ID_LENGTH=3.00", "VO: [null] 160x120 => 160x120 Planar YV12 ", "ID_LENGTH=3.00"});
    // ID_LENGTH adds index 0, the VO line adds width and height at 1 and 2, and the repeated equal
    // length reports nothing.
    EXPECT_EQ(r.Peer.PropChanges, (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(r.Dialogue.GetLength(), 3.0);
    r.Peer.Running = false;
    r.Dialogue.EndRun(false);
    r.Dialogue.EndRun(false);
    // The first EndRun empties the list and reports -1; the second finds it empty and reports
    // nothing.
    EXPECT_EQ(r.Peer.PropChanges, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(r.Dialogue.MediaProps().Count(), 0);
}

}  // namespace
}  // namespace zkt
