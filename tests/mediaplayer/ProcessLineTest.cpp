// The player's output lines reaching the control's events and console log, without a player.
#include <map>
#include <string>
#include <vector>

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
};

// The dialogue's answers themselves are tested with the dialogue: here each event it fires must
// reach the control's handler, and every line the console log.
TEST(ProcessLine, EachEventReachesItsHandlerAndEachLineTheLog)
{
    const char* const lines[] = {
        "ANS_TIME_POSITION=1.0", "ANS_SPEED=1.5",   "ANS_FRAMEDROPPING=2", "Starting playback...",
        "ID_LENGTH=95.25",       "ID_LENGTH=95.25", "ID_VIDEO_WIDTH=160",  "Failed to open /tmp/none.avi.",
    };
    Recorder r;
    for (const char* line : lines)
        r.Player.ProcessLine(line);
    EXPECT_EQ(r.Events, (std::map<std::string, int>{{"ChangeFrameDrop", 1},
                                                    {"ChangeSpeed", 1},
                                                    {"FailedOpen", 1},
                                                    {"LogAdd", 4},
                                                    {"Progress", 1},
                                                    {"StartPlay", 1}}));
    EXPECT_EQ(r.PropIndexes, (std::vector<int>{0, 1}));  // a property reported again fires nothing
    EXPECT_DOUBLE_EQ(r.Player.TimePosition(), 1.0);
    const QString log = test::PlayerLog(r.Player);
    for (const char* line : lines)
        EXPECT_TRUE(log.contains(line)) << line;
}

}  // namespace
}  // namespace zkt
