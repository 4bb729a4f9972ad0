// The wait for the video size by its rules alone: what the player has told is the test's to say,
// and the looks and the bound pass when the test says.
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AppErrorBox.h"
#include "PlayerFixture.h"
#include "PlayerSizeWait.h"
#include "Prompter.h"

namespace zkt {
namespace {

using test::ServeUntil;

class PlayerSizeWait : public ::testing::Test {
protected:
    // One step of a case: w the width is told, h the height, f the player fails to open or
    // ends, l a look passes, b the bound passes, c the answer is dropped.
    void Step(char What)
    {
        switch (What) {
        case 'w': Told.Size.setX(160); break;
        case 'h': Told.Size.setY(120); break;
        case 'f': Told.Final = true; break;
        case 'l': Pass("Look"); break;
        case 'b': Pass("Bound"); break;
        case 'c': Wait.Cancel(); break;
        default: FAIL() << "no step " << What;
        }
    }

    void Pass(const char* Timer)
    {
        auto* timer = Wait.findChild<QTimer*>(Timer);
        ASSERT_NE(timer, nullptr) << Timer;
        test::PassTimer(*timer);
    }

    // The player's word: final once both are told, or when the test says so.
    TVideoSizeTold Said() const
    {
        TVideoSizeTold said = Told;
        said.Final = Told.Final || (Told.Size.x() > 0 && Told.Size.y() > 0);
        return said;
    }

    TVideoSizeTold Told;
    TPlayerSizeWait Wait{[this] { return Said(); }};
};

TEST_F(PlayerSizeWait, TheAnswerComesOnceAtTheFirstLookAfterAllIsToldOrAtTheBound)
{
    const struct {
        const char* name;
        const char* before;   // steps before the answer is asked for
        const char* steps;    // see Step
        const char* answers;  // the answers so far: after Run, then after each step ("-" none)
    } cases[] = {
        {"all told before: at once, and never again", "wh", "llb", "160x120 160x120 160x120 160x120"},
        {"told while waiting: at the next look", "", "lwlhlb", "- - - - - 160x120 160x120"},
        {"a failed open or an end: at the next look, with nothing", "", "flb", "- - 0x0 0x0"},
        {"the width only: at the bound, with the width", "", "wllbl", "- - - - 160x0 160x0"},
        {"nothing ever: at the bound, with nothing", "", "lb", "- - 0x0"},
        {"dropped: never", "", "cwhlb", "- - - - - -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Told = {};
        for (const char* step = c.before; *step; ++step)
            Step(*step);
        std::vector<QPoint> answers;
        std::string seen;
        const auto note = [&] {
            seen += seen.empty() ? "" : " ";
            seen +=
                answers.empty() ? "-" : std::to_string(answers.back().x()) + "x" + std::to_string(answers.back().y());
        };
        Wait.Run([&](QPoint Size) { answers.push_back(Size); });
        note();
        for (const char* step = c.steps; *step; ++step) {
            Step(*step);
            note();
        }
        EXPECT_EQ(seen, c.answers);
        EXPECT_LE(answers.size(), 1u);
        EXPECT_FALSE(Wait.Waiting());
        Wait.Cancel();
    }
}

// An answer that raises is shown in the error box after the timer's handler, and is not given
// again at the next look.
TEST_F(PlayerSizeWait, AnAnswerThatRaisesIsShownAfterItsHandlerAndNotGivenAgain)
{
    const TAppErrorBox errorBox;
    TScriptedPrompter prompts;
    const TPrompterOverride prompter(prompts);
    int answers = 0;
    Wait.Run([&](QPoint) {
        ++answers;
        throw std::runtime_error("mplayer not active, can't send command");
    });
    Step('w');
    Step('h');
    Step('l');
    EXPECT_TRUE(prompts.Messages().empty()) << "shown inside the timer's handler";
    ASSERT_TRUE(ServeUntil([&] { return !prompts.Messages().empty(); }));
    EXPECT_EQ(prompts.Messages(), std::vector<QString>{"mplayer not active, can't send command"});
    Step('l');
    Step('b');
    EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace zkt
