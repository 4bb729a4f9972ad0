// The player's picture on a real X server: the video must land in the control's window.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "TempDir.h"
#include "logfrm.h"
#include "mplayer_lib.h"

namespace zkt {
namespace {

// Share of pixels that are plainly coloured (the test picture's bars), not the panel's grey.
double ColouredShare(const QImage& Image)
{
    if (Image.isNull())
        return 0;
    int coloured = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixelColor(x, y).hsvSaturation() > 120 && Image.pixelColor(x, y).value() > 80)
                ++coloured;
    return double(coloured) / (Image.width() * Image.height());
}

// A player in a shown window of 320x240, on the test clip.
class PlayerScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window.resize(320, 240);
        Window.show();
        ASSERT_TRUE(test::ServeUntil([&] { return Window.windowHandle() && Window.windowHandle()->isExposed(); }));
        Player.SetSound(false);
        Player.SetMediaAddr(QString::fromStdString(test::MakeClip(Dir.Path(), "clip.avi")));
    }

    test::TempDir Dir;
    QWidget Window;
    TMPlayer Player{&Window};
};

TEST_F(PlayerScreen, TheVideoIsDrawnIntoTheControlsWindow)
{
    Player.SetPaused(true);
    Player.Open();
    EXPECT_TRUE(test::PlayerLog(Player).contains("-vo xv,x11, "));
    EXPECT_TRUE(test::PlayerLog(Player).contains("-wid "));
    ASSERT_TRUE(test::ServeUntil([&] { return Player.MediaProps().IndexOf("VIDEONATIVE_HEIGHT") >= 0; }))
        << test::PlayerLog(Player).toStdString();
    EXPECT_EQ(Player.GetVideoNativeSize(), QPoint(160, 120));
    Player.SetPosition(1.0);

    const QWidget* video = Player.findChild<QWidget*>("VideoWindow");
    ASSERT_NE(video, nullptr);
    QImage shot;
    const bool drawn = test::ServeUntil([&] {
        shot = Window.screen()->grabWindow(video->winId()).toImage();
        return ColouredShare(shot) > 0.05;
    });
    QDir().mkpath(ZKT_SCREENSHOTS);
    shot.save(ZKT_SCREENSHOTS "/mediaplayer-video.png");
    EXPECT_TRUE(drawn) << "coloured share " << ColouredShare(shot) << "\n" << test::PlayerLog(Player).toStdString();

    // A larger window keeps a picture (the X11 output without hardware scaling keeps its first
    // scale; a video overlay follows the window).
    Window.resize(480, 360);
    Player.FrameStep();
    const bool resized = test::ServeUntil([&] {
        shot = Window.screen()->grabWindow(video->winId()).toImage();
        return shot.width() == 480 && ColouredShare(shot) > 0.05;
    });
    shot.save(ZKT_SCREENSHOTS "/mediaplayer-video-resized.png");
    EXPECT_TRUE(resized) << "coloured share " << ColouredShare(shot);
    Player.Close();
}

// The player looks at its window's size only while it idles: one busy when the window was resized
// may take the first redraw before it has seen the new size, so a paused picture is drawn anew
// once more, and no more: a paused player is not kept busy drawing one picture.
TEST_F(PlayerScreen, APausedPictureIsDrawnAnewTwiceAfterAResize)
{
    Player.Open();
    Player.SetPaused(true);
    ASSERT_EQ(Player.GetVideoNativeSize(), QPoint(160, 120)) << test::PlayerLog(Player).toStdString();

    const auto redraws = [&] { return test::PlayerLog(Player).count("pausing_keep seek 0 0"); };
    const qsizetype before = redraws();
    Window.resize(480, 360);
    EXPECT_TRUE(test::ServeUntil([&] { return redraws() >= before + 2; })) << "redraws " << redraws() << "\n"
                                                                           << test::PlayerLog(Player).toStdString();
    auto* redraw = Player.findChild<QTimer*>("Redraw");
    ASSERT_NE(redraw, nullptr);
    EXPECT_FALSE(redraw->isActive()) << "a third redraw is due";
    // Three times the time between the two: a redraw that kept coming would have come again.
    test::ServeFor(1500);
    EXPECT_EQ(redraws(), before + 2) << test::PlayerLog(Player).toStdString();
    Player.Close();
}

}  // namespace
}  // namespace zkt
