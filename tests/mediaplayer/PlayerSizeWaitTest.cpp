// The wait for the video size by its rules alone: what the player has told is the test's to say,
// and the looks and the bound pass when the test says.
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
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
    // ends, l a look passes, b the bound passes, c the answer is dropped, r another answer is
    // asked for (the next number).
    void Step(char What)
    {
        switch (What) {
        case 'w': Told.Size.setX(160); break;
        case 'h': Told.Size.setY(120); break;
        case 'f': Told.Final = true; break;
        case 'l': Pass("Look"); break;
        case 'b': Pass("Bound"); break;
        case 'c': Wait.Cancel(); break;
        case 'r': Ask(); break;
        default: FAIL() << "no step " << What;
        }
    }

    void Pass(const char* Name)
    {
        ASSERT_NE(TimerOf(Name), nullptr) << Name;
        test::PassTimer(*TimerOf(Name));
    }
    QTimer* TimerOf(const char* Name) { return Wait.findChild<QTimer*>(Name); }

    // Asks for an answer; each is noted as "<number of the asking>:<width>x<height>".
    void Ask()
    {
        const int asking = ++Askings;
        Wait.Run([this, asking](QPoint Size) {
            Answers.push_back(std::to_string(asking) + ":" + std::to_string(Size.x()) + "x" + std::to_string(Size.y()));
        });
    }

    // The player's word: final once both are told, or when the test says so.
    TToldSize Said() const
    {
        TToldSize said = Told;
        said.Final = Told.Final || (Told.Size.x() > 0 && Told.Size.y() > 0);
        return said;
    }

    TToldSize Told;
    int Askings = 0;
    std::vector<std::string> Answers;
    TPlayerSizeWait Wait{[this] { return Said(); }};
};

TEST_F(PlayerSizeWait, TheAnswerComesOnceAllIsToldHoweverLateAndWhatIsKnownAtTheBound)
{
    const struct {
        const char* name;
        const char* before;   // steps before the first answer is asked for
        const char* steps;    // see Step
        const char* answers;  // the answers given: after the first asking, then after each step
        bool waiting;         // an answer is still awaited at the end
    } cases[] = {
        {"all told before: at once, and never again", "wh", "llb", "1:160x120 - - -", false},
        {"told while waiting: at the next look", "", "lwlhlb", "- - - - - 1:160x120 -", false},
        {"a failed open or an end: at the next look, with nothing", "", "flb", "- - 1:0x0 -", false},
        {"told after the bound: what is known at the bound, all at the next look after", "", "lwblhll",
         "- - - 1:160x0 - - 1:160x120 -", false},
        {"nothing ever, as a file without picture: nothing at the bound, the looks go on", "", "lbll", "- - 1:0x0 - -",
         true},
        {"dropped: never", "", "cwhlb", "- - - - - -", false},
        {"asked again while waiting: the first never", "", "lrwhlb", "- - - - - 2:160x120 -", false},
        {"asked again with all told: the second at once, the first never", "", "lwhrlb", "- - - - 2:160x120 - -",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wait.Cancel();
        Told = {};
        Askings = 0;
        Answers.clear();
        for (const char* step = c.before; *step; ++step)
            Step(*step);
        std::string seen;
        size_t noted = 0;
        const auto note = [&] {
            if (!seen.empty())
                seen += ' ';
            if (noted == Answers.size())
                seen += '-';
            for (size_t first = noted; noted < Answers.size(); ++noted) {
                if (noted > first)
                    seen += '+';
                seen += Answers[noted];
            }
        };
        Ask();
        note();
        for (const char* step = c.steps; *step; ++step) {
            Step(*step);
            note();
        }
        EXPECT_EQ(seen, c.answers);
        EXPECT_EQ(Wait.Waiting(), c.waiting);
        // Looks only while waiting; the bound only once.
        EXPECT_EQ(TimerOf("Look")->isActive(), c.waiting);
        EXPECT_FALSE(TimerOf("Bound")->isActive());
    }
}

// An answer that asks for another wait (a player started anew) leaves that wait standing, its
// looks and its bound running.
TEST_F(PlayerSizeWait, AWaitAskedForByTheAnswerStands)
{
    bool again = false;
    Wait.Run([&](QPoint) {
        Told = {};
        again = true;
        Ask();
    });
    Step('w');
    Step('h');
    Step('l');
    ASSERT_TRUE(again);
    EXPECT_TRUE(Wait.Waiting());
    EXPECT_TRUE(TimerOf("Look")->isActive());
    EXPECT_TRUE(TimerOf("Bound")->isActive());
    Step('w');
    Step('h');
    Step('l');
    EXPECT_EQ(Answers, std::vector<std::string>{"1:160x120"});
}

// The answer at the bound may drop the wait or ask for another (the user stops or restarts the
// player meanwhile): it runs to its end all the same, from a copy of its own, not from the wait it
// has just dropped or replaced.
TEST_F(PlayerSizeWait, AnAnswerAtTheBoundThatDropsOrReplacesTheWaitRunsToItsEnd)
{
    // Each copy of the answer holds one of these: the addresses of those destroyed are noted.
    struct TCapture {
        std::set<const void*>* Gone;
        explicit TCapture(std::set<const void*>& AGone) : Gone(&AGone) {}
        TCapture(const TCapture& Other) : Gone(Other.Gone) {}
        TCapture& operator=(const TCapture&) = delete;
        ~TCapture() { Gone->insert(this); }
    };
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "dropped");
        std::set<const void*> gone;
        bool ownCopyKept = false;
        Wait.Run([this, replace, &ownCopyKept, capture = TCapture(gone)](QPoint) {
            // What the answer needs after the wait has changed is taken first, out of its own copy.
            const void* own = &capture;
            std::set<const void*>* destroyed = capture.Gone;
            bool* kept = &ownCopyKept;
            TPlayerSizeWait& wait = Wait;
            if (replace)
                wait.Run([](QPoint) {});
            else
                wait.Cancel();
            *kept = destroyed->count(own) == 0;
        });
        Step('b');
        EXPECT_TRUE(ownCopyKept) << "the answer ran from the wait it changed";
        EXPECT_EQ(Wait.Waiting(), replace);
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
