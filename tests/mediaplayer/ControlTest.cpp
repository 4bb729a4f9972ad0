// The control without a running player: its command line, its guards and its windows.
#include <cstdlib>
#include <string>

#include <QDir>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "TempDir.h"
#include "logfrm.h"
#include "mplayer_lib.h"
#include "propfrm.h"

namespace zkt {
namespace {

using test::TempDir;

// Converts the command's QString arguments to std::string so whole argument lists can be compared
// with EXPECT_EQ and printed when they differ.
std::vector<std::string> Args(const TPlayerCommand& c)
{
    std::vector<std::string> out;
    for (const QString& a : c.Arguments)
        out.push_back(a.toStdString());
    return out;
}

TEST(BuildCommand, DefaultsEndWithSoundOutputAndTheMediaAfterTheOptionsEnd)
{
    TMPlayer player;
    player.SetMediaAddr("/tmp/clip.avi");
    const auto args = Args(player.BuildCommand());
    // The size check comes first because the slice below starts at args.end() - 4, which would
    // point before begin() on a shorter list.
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(args.end() - 4, args.end()),
              (std::vector<std::string>{"-ao", "pulse,alsa,", "--", "/tmp/clip.avi"}));
    // Text() is the single line the log shows; these checks only search it for substrings, so the
    // order of the option groups is not pinned down.
    const std::string all = player.BuildCommand().Text().toStdString();
    for (const char* option :
         {"-vo null", "-quiet -slave -identify", "-colorkey 0x101010", "-nokeepaspect -framedrop -autosync 100"})
        EXPECT_NE(all.find(option), std::string::npos) << option;
    EXPECT_EQ(all.find("-aspect"), std::string::npos);
    EXPECT_EQ(all.find("-idx"), std::string::npos);
    EXPECT_EQ(all.find("-nosound"), std::string::npos);
    EXPECT_EQ(all.find("-wid"), std::string::npos);  // nothing to draw into on a headless screen
}

TEST(BuildCommand, OptionsFollowTheChoices)
{
    TMPlayer player;
    player.SetMediaAddr("/tmp/clip.avi");
    // Sound off and the no-sound audio output each add a -nosound, so the expected text holds it
    // twice; -idx comes from SetReIndex, -aspect 2.35:1 from the aspect choice, and the free-form
    // params appear as given, just before "--".
    player.SetSound(false);
    player.SetReIndex(true);
    player.SetAudioOut(TMPlayerAudioOut::maoNoSound);
    player.SetAspect(TMPlayerAspect::mpa235_10);
    player.SetParams("-speed 2 -title \"a b\"");
    const std::string all = player.BuildCommand().Text().toStdString();
    EXPECT_NE(all.find(" -nosound -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -idx -nosound"
                       " -aspect 2.35:1 -speed 2 -title \"a b\" -- /tmp/clip.avi"),
              std::string::npos)
        << all;
}

TEST(BuildCommand, AMediaNameIsNeverReadAsAnOptionNorSplit)
{
    TMPlayer player;
    const QString evil = "-vf screenshot -o /tmp/x; rm -rf ~ \"quoted\".avi";
    player.SetMediaAddr(evil);
    const TPlayerCommand command = player.BuildCommand();
    ASSERT_GE(command.Arguments.size(), 2);
    // The name mixes a leading dash, blanks, a semicolon and quotes, yet it must come back
    // unchanged as one last argument, with "--" right before it so the player cannot read it as
    // options.
    EXPECT_EQ(command.Arguments.last(), evil);
    EXPECT_EQ(command.Arguments[command.Arguments.size() - 2].toStdString(), "--");
    // The log shows it quoted, as one item.
    EXPECT_TRUE(command.Text().endsWith(" -- \"" + evil + "\""));
}

TEST(BuildCommand, APlayerFolderWithBlanksIsQuotedInTheLog)
{
    TempDir dir;
    const std::string folder = dir.Path() + "/my player";
    QDir().mkpath(QString::fromStdString(folder));
    test::WriteFakePlayer(folder, "exit 0");
    TMPlayer player;
    player.SetMPlayerPath(QString::fromStdString(folder));
    player.SetMediaAddr("/tmp/clip.avi");
    const TPlayerCommand command = player.BuildCommand();
    // Program is the chosen folder plus "/mplayer"; the blank in the folder only matters for the
    // log text, where the whole program path is wrapped in double quotes.
    EXPECT_EQ(command.Program.toStdString(), folder + "/mplayer");
    EXPECT_TRUE(command.Text().startsWith("\"" + QString::fromStdString(folder) + "/mplayer\" -vo"));
}

TEST(TMPlayer, CommandsWhileInactiveRaiseAndSendNothing)
{
    TMPlayer player;
    // Runs the call and returns the EMPlayerExeption text, or "no exception", so each check below
    // compares one string; an exception of another type still fails the test.
    const auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EMPlayerExeption& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // Each message is a fixed reason, then "\r\n", then the command text or property name;
    // FrameStep reports the position request because that is the first command it tries to send.
    EXPECT_EQ(message([&] { player.SendCommand("pause"); }), "mplayer not active, can't send command\r\npause");
    EXPECT_EQ(message([&] { player.GetProperty("speed"); }), "mplayer not active, can't get property\r\nspeed");
    EXPECT_EQ(message([&] { player.SetProperty("speed", "+3.00"); }),
              "mplayer not active, can't set property\r\nspeed");
    EXPECT_EQ(message([&] { player.FrameStep(); }),
              "mplayer not active, can't send command\r\npausing_keep_force get_time_pos");
    // Open fails first on the empty media address, before anything about the player program is
    // looked at.
    EXPECT_EQ(message([&] { player.Open(); }), "media data not found");
    // Position and Paused send nothing while inactive.
    EXPECT_NO_THROW(player.SetPosition(2.0));
    EXPECT_NO_THROW(player.SetPaused(true));
    // SetPaused while inactive is kept as the wish for the next run, so Paused() reports it.
    EXPECT_TRUE(player.Paused());
    EXPECT_NO_THROW(player.SetActive(false));
    EXPECT_FALSE(player.Active());
    QPoint size = player.GetVideoNativeSize();
    // With no run there is no video output line, so the native size is (0, 0).
    EXPECT_EQ(size, QPoint(0, 0));
}

TEST(TMPlayer, OpenWithoutThePlayerProgramReportsItAndStartsNothing)
{
    TempDir dir;
    // PATH is saved and pointed at the empty temp folder so the program is found neither in the
    // chosen folder nor by a PATH search; EXPECT and ADD_FAILURE do not return early, so the
    // restore below is reached.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir.Path().c_str(), 1);
    TMPlayer player;
    player.SetMPlayerPath(QString::fromStdString(dir.Path()));
    player.SetMediaAddr("/tmp/clip.avi");
    EXPECT_FALSE(player.MPlayerExists());
    try {
        player.Open();
        ADD_FAILURE() << "Open did not raise";
    } catch (const EMPlayerExeption& e) {
        EXPECT_STREQ(e.what(), "mplayer not found");
    }
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(player.Active());
    // No "command line:" entry in the log shows that no start was attempted.
    EXPECT_FALSE(test::PlayerLog(player).contains("command line:"));
}

TEST(TMPlayer, APlayerThatCannotStartLeavesTheControlInactive)
{
    TempDir dir;
    test::WriteFakePlayer(dir.Path(), "exit 0");
    // The fake player is overwritten with a script whose interpreter does not exist, so the file
    // is there but its process cannot start.
    test::WriteFileBytes(dir.File("mplayer"), "#!/nonexistent/interpreter\n");
    TMPlayer player;
    player.SetMPlayerPath(QString::fromStdString(dir.Path()));
    player.SetMediaAddr("/tmp/clip.avi");
    EXPECT_THROW(player.Open(), EMPlayerExeption);
    EXPECT_FALSE(player.Active());
    // Nothing of the failed attempt is left to report.
    int ends = 0;
    // The handler is set after the failure and the event loop then runs for 200 ms, so a play-end
    // report queued by the failed start would be counted.
    player.SetOnPlayEnd([&](TMPlayer&) { ++ends; });
    test::ServeFor(200);
    EXPECT_EQ(ends, 0);
    player.SetMediaAddr("/tmp/other.avi");  // not active: settings can change
}

TEST(TMPlayer, FillsItsParentAndShowsThePanelColour)
{
    QWidget parent;
    parent.resize(320, 240);
    TMPlayer player(&parent);
    parent.show();
    test::ServeFor(50);
    EXPECT_EQ(player.geometry(), parent.rect());
    // Resizing after show checks that the control follows later size changes, not just its first
    // layout.
    parent.resize(400, 300);
    test::ServeFor(50);
    EXPECT_EQ(player.geometry(), parent.rect());
    const QImage image = parent.grab().toImage();
    QDir().mkpath(ZKT_SCREENSHOTS);
    image.save(ZKT_SCREENSHOTS "/mediaplayer-panel.png");
    // (200, 150) lies inside 400x300 but outside the first 320x240, so this colour shows the
    // player grew with its parent.
    EXPECT_EQ(image.pixelColor(200, 150), QColor(0x10, 0x10, 0x10));
}

TEST(TMPlayer, FollowsAParentGivenLater)
{
    QWidget first;
    QWidget second;
    first.resize(200, 100);
    second.resize(300, 200);
    TMPlayer player;
    player.setParent(&first);
    // Checked before any show or event processing: the geometry is set as soon as the parent is
    // given.
    EXPECT_EQ(player.geometry(), first.rect());
    player.setParent(&second);
    first.show();
    second.show();
    second.resize(320, 240);
    // Resizing the former parent after reparenting must not move the player; only the second
    // parent's rect is expected.
    first.resize(100, 50);
    test::ServeFor(50);
    EXPECT_EQ(player.geometry(), second.rect());
}

TEST(AuxForms, LogAndPropertiesWindowsAreReadable)
{
    TMPlayer player;
    // Lines fed without a run still reach the log, which is why the clear button starts enabled.
    player.ProcessLine("ID_VIDEO_WIDTH=160");
    player.ProcessLine("ID_LENGTH=3.00");
    player.ProcessLine("Starting playback...");
    auto& log = player.LogForm();
    auto* clear = log.findChild<QPushButton*>("btnClear");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isEnabled());
    QDir().mkpath(ZKT_SCREENSHOTS);
    // Both forms are shown at their normal and at their minimum size and saved as screenshots
    // named by each form's objectName.
    for (QWidget* form : {static_cast<QWidget*>(&log), static_cast<QWidget*>(&player.PropForm())}) {
        form->show();
        test::ServeFor(50);
        form->grab().save(QString(ZKT_SCREENSHOTS "/mediaplayer-") + form->objectName() + ".png");
        form->resize(form->minimumSize());
        test::ServeFor(50);
        form->grab().save(QString(ZKT_SCREENSHOTS "/mediaplayer-") + form->objectName() + "-small.png");
        form->close();
        EXPECT_FALSE(form->isVisible());
    }
    clear->click();
    // Clearing the log both empties it and disables the button.
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_TRUE(test::PlayerLog(player).isEmpty());
}

}  // namespace
}  // namespace zkt
