// The player's picture on a real X server: the video must land in the control's window.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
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

TEST(PlayerScreen, TheVideoIsDrawnIntoTheControlsWindow)
{
    test::TempDir dir;
    const std::string clip = test::MakeClip(dir.Path(), "clip.avi");
    QWidget window;
    window.resize(320, 240);
    TMPlayer player(&window);
    window.show();
    ASSERT_TRUE(test::ServeUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    player.SetSound(false);
    player.SetPaused(true);
    player.SetMediaAddr(QString::fromStdString(clip));
    player.Open();
    EXPECT_TRUE(test::PlayerLog(player).contains("-vo xv,x11, "));
    EXPECT_TRUE(test::PlayerLog(player).contains("-wid "));
    ASSERT_TRUE(test::ServeUntil([&] { return player.MediaProps().IndexOf("VIDEONATIVE_HEIGHT") >= 0; }))
        << test::PlayerLog(player).toStdString();
    EXPECT_EQ(player.GetVideoNativeSize(), QPoint(160, 120));
    player.SetPosition(1.0);

    const QWidget* video = player.findChild<QWidget*>("VideoWindow");
    ASSERT_NE(video, nullptr);
    QImage shot;
    const bool drawn = test::ServeUntil([&] {
        shot = window.screen()->grabWindow(video->winId()).toImage();
        return ColouredShare(shot) > 0.05;
    });
    QDir().mkpath(ZKT_SCREENSHOTS);
    shot.save(ZKT_SCREENSHOTS "/mediaplayer-video.png");
    EXPECT_TRUE(drawn) << "coloured share " << ColouredShare(shot) << "\n" << test::PlayerLog(player).toStdString();

    // A larger window keeps a picture (the X11 output without hardware scaling keeps its first
    // scale; a video overlay follows the window).
    window.resize(480, 360);
    player.FrameStep();
    const bool resized = test::ServeUntil([&] {
        shot = window.screen()->grabWindow(video->winId()).toImage();
        return shot.width() == 480 && ColouredShare(shot) > 0.05;
    });
    shot.save(ZKT_SCREENSHOTS "/mediaplayer-video-resized.png");
    EXPECT_TRUE(resized) << "coloured share " << ColouredShare(shot);
    player.Close();
}

// The player looks at its window's size only while it idles: one busy when the window was resized
// may take the first redraw before it has seen the new size, so a paused picture is drawn anew
// once more.
TEST(PlayerScreen, APausedPictureIsDrawnAnewTwiceAfterAResize)
{
    test::TempDir dir;
    const std::string clip = test::MakeClip(dir.Path(), "clip.avi");
    QWidget window;
    window.resize(320, 240);
    TMPlayer player(&window);
    window.show();
    ASSERT_TRUE(test::ServeUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    player.SetSound(false);
    player.SetMediaAddr(QString::fromStdString(clip));
    player.Open();
    player.SetPaused(true);
    ASSERT_EQ(player.GetVideoNativeSize(), QPoint(160, 120)) << test::PlayerLog(player).toStdString();

    const auto redraws = [&] { return test::PlayerLog(player).count("pausing_keep seek 0 0"); };
    const qsizetype before = redraws();
    window.resize(480, 360);
    EXPECT_TRUE(test::ServeUntil([&] { return redraws() >= before + 2; })) << "redraws " << redraws() << "\n"
                                                                           << test::PlayerLog(player).toStdString();
    player.Close();
}

}  // namespace
}  // namespace zkt
