// The player's output lines as the control understands them, on a control without a player.
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "logfrm.h"
#include "mplayer_lib.h"

namespace zkt {
namespace {

// A control that counts its events by name.
struct Recorder {
    TMPlayer Player;
    std::map<std::string, int> Events;
    std::vector<int> PropIndexes;

    Recorder()
    {
        const auto count = [this](const char* name) { return [this, name](TMPlayer&) { ++Events[name]; }; };
        Player.SetOnProgress(count("Progress"));
        Player.SetOnChangeSpeed(count("ChangeSpeed"));
        Player.SetOnChangeFrameDrop(count("ChangeFrameDrop"));
        Player.SetOnStartPlay(count("StartPlay"));
        Player.SetOnLogAdd(count("LogAdd"));
        Player.SetOnFailedOpen(count("FailedOpen"));
        Player.SetOnChangeProp([this](TMPlayer&, int Index) { PropIndexes.push_back(Index); });
    }
    int operator[](const char* name) { return Events[name]; }
};

TEST(ProcessLine, AnswerLinesOfThePlayer)
{
    const struct {
        const char* line;
        const char* event;  // the one event the line fires
        std::function<void(const TMPlayer&)> check;
    } cases[] = {
        {"ANS_TIME_POSITION=12.3\r", "Progress", [](const TMPlayer& p) { EXPECT_DOUBLE_EQ(p.TimePosition(), 12.3); }},
        {"ANS_PERCENT_POSITION=41.5", "Progress", [](const TMPlayer& p) { EXPECT_EQ(p.PercentPosition(), 42); }},
        {"ans_speed=1.50", "ChangeSpeed",
         [](const TMPlayer& p) {
             EXPECT_DOUBLE_EQ(p.Speed(), 1.5);
             EXPECT_TRUE(p.SpeedChanged());
         }},
        {"ANS_speed=1.000000", "ChangeSpeed", [](const TMPlayer& p) { EXPECT_FALSE(p.SpeedChanged()); }},
        {"ANS_FRAMEDROPPING=0", "ChangeFrameDrop", [](const TMPlayer& p) { EXPECT_EQ(p.FrameDrop(), 2); }},
        {"ANS_FRAMEDROPPING=2", "ChangeFrameDrop", [](const TMPlayer& p) { EXPECT_EQ(p.FrameDrop(), 1); }},
        {"ANS_MUTE=yes", nullptr, [](const TMPlayer& p) { EXPECT_TRUE(p.Mute()); }},
        {"ANS_MUTE=no", nullptr, [](const TMPlayer& p) { EXPECT_FALSE(p.Mute()); }},
        {"Starting playback...", "StartPlay", [](const TMPlayer&) {}},
        {"ID_START_TIME=5.00", nullptr,
         [](const TMPlayer& p) {
             EXPECT_DOUBLE_EQ(p.StartTime(), 5.0);
             EXPECT_EQ(p.MediaProps().Count(), 0);  // not offered to the property list
         }},
        // Not taken by any answer parser: offered to the property list and logged.
        {"ANS_FRAMEDROPPING=3", "LogAdd", [](const TMPlayer& p) { EXPECT_EQ(p.FrameDrop(), 0); }},
        {"ANS_SPEED=1,5", "LogAdd", [](const TMPlayer& p) { EXPECT_DOUBLE_EQ(p.Speed(), 1.0); }},
        {"ANS_TIME_POSITION=", "LogAdd", [](const TMPlayer& p) { EXPECT_DOUBLE_EQ(p.TimePosition(), 0); }},
        {"ANS_MUTE=", "LogAdd", [](const TMPlayer&) {}},
        {"ANS_ERROR=PROPERTY_UNAVAILABLE", "LogAdd", [](const TMPlayer&) {}},
        {"ID_LENGTH=95.25", "LogAdd",
         [](const TMPlayer& p) { EXPECT_EQ(p.MediaProps().ValueByName("LENGTH").toStdString(), "95.25"); }},
        {"VO: [null] 160x120 => 160x120 Planar YV12 ", "LogAdd",
         [](const TMPlayer& p) { EXPECT_EQ(p.MediaProps().Count(), 2); }},
        {"Failed to open", "FailedOpen", [](const TMPlayer& p) { EXPECT_TRUE(p.FailedOpen()); }},
        {"  \tFailed to open /tmp/none.avi.", "FailedOpen", [](const TMPlayer& p) { EXPECT_TRUE(p.FailedOpen()); }},
        {"Failed to ope", "LogAdd", [](const TMPlayer& p) { EXPECT_FALSE(p.FailedOpen()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Recorder r;
        r.Player.ProcessLine(c.line);
        c.check(r.Player);
        int fired = 0;
        for (const auto& [name, n] : r.Events)
            fired += n;
        if (c.event && std::string(c.event) == "FailedOpen") {
            EXPECT_EQ(r["LogAdd"], 1);  // the failed-open test comes after the log event
            --fired;
        }
        EXPECT_EQ(fired, c.event ? 1 : 0);
        if (c.event) {
            EXPECT_EQ(r[c.event], 1);
        }
        EXPECT_TRUE(test::PlayerLog(r.Player).contains(QString(c.line).trimmed()));
    }
}

TEST(ProcessLine, APropertyReportedAgainFiresNothing)
{
    Recorder r;
    r.Player.ProcessLine("ID_LENGTH=95.25");
    r.Player.ProcessLine("ID_LENGTH=95.25");
    r.Player.ProcessLine("ID_VIDEO_WIDTH=160");
    EXPECT_EQ(r.PropIndexes, (std::vector<int>{0, 1}));
    EXPECT_DOUBLE_EQ(r.Player.GetLength(), 0);  // inactive
}

TEST(ProcessLine, PositionCountsFromTheMediaStart)
{
    Recorder r;
    r.Player.ProcessLine("ID_START_TIME=5.00");
    r.Player.ProcessLine("ANS_TIME_POSITION=6.5");
    EXPECT_DOUBLE_EQ(r.Player.Position(), 1.5);
}

TEST(ProcessLine, AfterAFailedOpenOnlyTheLogSeesLines)
{
    Recorder r;
    r.Player.ProcessLine("Failed to open /tmp/none.avi.");
    r.Player.ProcessLine("ANS_TIME_POSITION=3.0");
    r.Player.ProcessLine("ID_LENGTH=3.00");
    EXPECT_EQ(r["FailedOpen"], 1);
    EXPECT_EQ(r["Progress"], 0);
    EXPECT_EQ(r["LogAdd"], 1);
    EXPECT_DOUBLE_EQ(r.Player.TimePosition(), 0);
    EXPECT_EQ(r.Player.MediaProps().Count(), 0);
    EXPECT_TRUE(test::PlayerLog(r.Player).contains("ID_LENGTH=3.00"));
}

TEST(ProcessLine, AFailingProgressHandlerIsDiscarded)
{
    Recorder r;
    r.Player.SetOnProgress([](TMPlayer&) { throw std::runtime_error("handler failed"); });
    EXPECT_NO_THROW(r.Player.ProcessLine("ANS_TIME_POSITION=1.0"));
    EXPECT_NO_THROW(r.Player.ProcessLine("ANS_PERCENT_POSITION=33"));
    EXPECT_DOUBLE_EQ(r.Player.TimePosition(), 1.0);
    EXPECT_EQ(r.Player.PercentPosition(), 33);
}

}  // namespace
}  // namespace zkt
