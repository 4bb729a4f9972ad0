// The wait for the player's window by its rules alone: the window's readiness is the test's to
// say, the shows and exposes are events the test sends, and the bound passes when the test says.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AppErrorBox.h"
#include "PlayerFixture.h"
#include "PlayerWindowWait.h"
#include "Prompter.h"

namespace zkt {
namespace {

using test::ServeUntil;

class PlayerWindowWait : public ::testing::Test {
protected:
    // One step of a case: s a show, e an expose, r the window becomes ready, b the bound passes,
    // c the start is dropped. The queued look at the window that an event asks for runs after it.
    void Step(char What)
    {
        switch (What) {
        case 's': Send(QEvent::Show); break;
        case 'e': Send(QEvent::Expose); break;
        case 'r': Ready = true; break;
        case 'b': PassBound(); break;
        case 'c': Wait.Cancel(); break;
        default: FAIL() << "no step " << What;
        }
        QCoreApplication::processEvents();
    }

    void Send(QEvent::Type Type)
    {
        QEvent e(Type);
        QCoreApplication::sendEvent(&Shown, &e);
    }

    // The bound passes now, while it runs.
    void PassBound()
    {
        QTimer* bound = Wait.findChild<QTimer*>("Bound");
        ASSERT_NE(bound, nullptr);
        test::PassTimer(*bound);
    }

    bool Ready = false;
    TPlayerWindowWait Wait{[this] { return Ready; }};
    QObject Shown;  // what the program shows and the window system exposes
};

TEST_F(PlayerWindowWait, AStartRunsOnceAtTheFirstLookAtAReadyWindowOrAtTheBound)
{
    const struct {
        const char* name;
        bool ready;         // the window is ready when the start is asked for
        const char* steps;  // see Step
        const char* runs;   // how often the start has run: after Run, then after each step
    } cases[] = {
        {"a ready window: at once, and never again", true, "sesbes", "1111111"},
        {"not at a show before the window is ready, at the next expose after", false, "sreseb", "0001111"},
        {"not at a show before the window is ready, at the next show after", false, "esrsesb", "00001111"},
        {"ready without a show or expose: at the next one", false, "rees", "00111"},
        {"a window never ready: at the bound", false, "sesbseb", "00001111"},
        {"dropped: never", false, "cresb", "000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ready = c.ready;
        int runs = 0;
        std::string seen;
        Wait.Run([&] { ++runs; });
        seen += std::to_string(runs);
        for (const char* step = c.steps; *step; ++step) {
            Step(*step);
            seen += std::to_string(runs);
        }
        EXPECT_EQ(seen, c.runs);
        Wait.Cancel();
    }
}

// A start that waited runs from the event loop: what it raises is shown in the error box once the
// handler that ran it has returned; it never runs again (the error box's own show, a show of a
// ready window, would run it again and again), and the next start runs as any other.
TEST_F(PlayerWindowWait, AnErrorOfAStartThatWaitedIsShownAfterItsHandlerAndTheWaitGoesOn)
{
    const TAppErrorBox errorBox;
    for (const bool atBound : {false, true}) {
        SCOPED_TRACE(atBound ? "at the bound" : "at a show of a ready window");
        TScriptedPrompter prompts;
        const TPrompterOverride prompter(prompts);
        Ready = false;
        int raised = 0;
        Wait.Run([&] {
            ++raised;
            throw std::runtime_error("mplayer not found");
        });
        bool handled = false;
        size_t shownMeanwhile = 0;
        const auto afterHandler = [&] {
            handled = true;
            shownMeanwhile = prompts.Messages().size();
        };
        if (atBound) {
            PassBound();
            afterHandler();
        } else {
            Ready = true;
            Send(QEvent::Show);
            // Queued after the look at the window that the show asked for: runs right after it.
            QMetaObject::invokeMethod(&Shown, afterHandler, Qt::QueuedConnection);
        }
        ASSERT_TRUE(ServeUntil([&] { return handled; }));
        EXPECT_EQ(shownMeanwhile, 0u);
        ASSERT_TRUE(ServeUntil([&] { return !prompts.Messages().empty(); }));
        EXPECT_EQ(prompts.Messages(), std::vector<QString>{"mplayer not found"});
        Ready = true;
        Step('s');
        Step('b');
        EXPECT_EQ(raised, 1);

        int runs = 0;
        Wait.Run([&] { ++runs; });
        EXPECT_EQ(runs, 1);
    }
}

}  // namespace
}  // namespace zkt
