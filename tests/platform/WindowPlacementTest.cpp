// The window placement in the settings file, offscreen (the round trip under a window manager,
// with a frame, is in the viewer's screen tests).
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <optional>

#include <gtest/gtest.h>

#include "IniFiles.h"

namespace zkt {
namespace {

constexpr QSize kDesign(300, 200);

// Writes the keys RestoreWindowPlacement reads under the given section. Left and Top are written
// only when LeftTop is given, so a case can leave the position unstored.
TMemIniFile Settings(int Width, int Height, int State, std::optional<QPoint> LeftTop)
{
    TMemIniFile ini("");
    ini.WriteInteger("Win", "Width", Width);
    ini.WriteInteger("Win", "Height", Height);
    ini.WriteInteger("Win", "State", State);
    if (LeftTop) {
        ini.WriteInteger("Win", "Left", LeftTop->x());
        ini.WriteInteger("Win", "Top", LeftTop->y());
    }
    return ini;
}

// The top-left that centres Size on the primary screen, using integer halves: on a 1024x768 screen
// a 300x200 window starts at (362, 284).
QPoint Centred(QSize Size)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.topLeft() + QPoint((screen.width() - Size.width()) / 2, (screen.height() - Size.height()) / 2);
}

TEST(WindowPlacement, RestoresTheStoredRectangleAndState)
{
    const struct {
        const char* what;
        int width, height, state;
        std::optional<QPoint> leftTop;
        QRect expected;  // the normal rectangle; none: the design size with its frame centred
        Qt::WindowStates states;
    } cases[] = {
        {"nothing stored: design size, centred", 0, 0, 0, std::nullopt, QRect(), Qt::WindowNoState},
        {"no width: the rest ignored", 0, 400, 2, QPoint(10, 20), QRect(), Qt::WindowNoState},
        {"no height: the rest ignored", 700, 0, 2, QPoint(10, 20), QRect(), Qt::WindowNoState},
        {"stored", 700, 400, 0, QPoint(10, 20), QRect(10, 20, 700, 400), Qt::WindowNoState},
        {"no position: centred at the stored size", 700, 400, 0, std::nullopt,
         QRect(Centred({700, 400}), QSize(700, 400)), Qt::WindowNoState},
        {"minimised opens normal", 700, 400, 1, QPoint(10, 20), QRect(10, 20, 700, 400), Qt::WindowNoState},
        {"maximised", 700, 400, 2, QPoint(10, 20), QRect(10, 20, 700, 400), Qt::WindowMaximized},
        {"an unknown state is not applied", 700, 400, 7, QPoint(10, 20), QRect(10, 20, 700, 400), Qt::WindowNoState},
    };
    // Each case gets a fresh widget at the design size, so no placement carries over from the case
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(kDesign);
        RestoreWindowPlacement(window, Settings(c.width, c.height, c.state, c.leftTop), "Win");
        window.show();
        // A null expected rectangle marks the cases where width or height is missing: the design
        // size stays and the window is centred.
        if (c.expected.isNull()) {
            EXPECT_EQ(window.pos(), Centred(kDesign));
            EXPECT_EQ(window.size(), kDesign);
        } else {
            // The normal geometry is compared, so the maximised case still checks the rectangle
            // the window returns to.
            EXPECT_EQ(window.normalGeometry(), c.expected);
        }
        EXPECT_EQ(window.windowState(), c.states);
    }
}

TEST(WindowPlacement, SavesTheNormalRectangleAndTheState)
{
    QWidget window;
    window.setGeometry(40, 50, 500, 300);
    window.show();
    TMemIniFile ini("");
    SaveWindowPlacement(window, ini, "Win");
    // The whole text is compared, so the keys and their order must match what Settings writes;
    // state 0 is a normal window.
    EXPECT_EQ(ini.Text(), Settings(500, 300, 0, QPoint(40, 50)).Text());

    window.showMaximized();
    SaveWindowPlacement(window, ini, "Win");
    // Once maximised, state 2 is saved with the normal rectangle, not the maximised one.
    EXPECT_EQ(ini.Text(), Settings(500, 300, 2, QPoint(40, 50)).Text());

    // What is saved comes back.
    QWidget again;
    // A widget never resized to the design size, so the restored rectangle alone must come from
    // the settings.
    RestoreWindowPlacement(again, ini, "Win");
    again.show();
    EXPECT_EQ(again.normalGeometry(), QRect(40, 50, 500, 300));
    EXPECT_TRUE(again.isMaximized());
}

}  // namespace
}  // namespace zkt
