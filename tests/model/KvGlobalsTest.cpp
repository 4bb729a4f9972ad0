/*
 * Tests the settings helpers. The settings ini lives in the folder given by XDG_CONFIG_HOME;
 * StartSettings creates it, and FinishSettings writes it back, recreating a missing folder, and
 * then releases it. Also covers one-level folder creation and the shortening of long paths for
 * display. Shortening drops leading folders one at a time and ends with the bare file name.
 */
#include "KvGlobals.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace zkt {
namespace {

TEST(KvGlobals, SettingsLiveInTheConfigFolderAndCreateItOnWriteBack)
{
    test::TempDir dir;  // XDG_CONFIG_HOME points below it, at a folder that does not exist yet
    EXPECT_EQ(AppDataFolder(), dir.Path() + "/config/");
    StartSettings("ZKTView");
    ASSERT_TRUE(SettingsIni);
    EXPECT_EQ(SettingsIni->FileName(), dir.Path() + "/config/ZKTView.ini");
    SettingsIni->WriteString("History", "File0", "a.ZKTog");
    std::filesystem::remove_all(dir.Path() + "/config");  // the folder went away during the run
    // FinishSettings has to recreate the removed folder before writing, and it resets SettingsIni
    // to null afterwards.
    FinishSettings();
    EXPECT_FALSE(SettingsIni);
    EXPECT_EQ(test::ReadFileBytes(dir.Path() + "/config/ZKTView.ini"), "[History]\nFile0=a.ZKTog\n");
}

TEST(KvGlobals, EnsureDirectoryCreatesOneMissingLevel)
{
    test::TempDir dir;
    // EnsureDirectory returns true only when it created a folder; an existing folder and a path
    // with no folder part both give false.
    EXPECT_FALSE(EnsureDirectory(dir.File("x.ini")));  // folder exists
    EXPECT_FALSE(EnsureDirectory("x.ini"));            // no folder part
    EXPECT_TRUE(EnsureDirectory(dir.File("new/x.ini")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("new")));
}

TEST(KvGlobals, DropFirstFolderSteps)
{
    // Each step turns the first real folder into an ellipsis, or drops the folder following an
    // existing ellipsis. A leading slash is kept, and a lone root becomes empty.
    const struct {
        std::string in, out;
    } cases[] = {{"/", ""},
                 {"Logs/", ".../"},
                 {".../Logs/", ".../"},
                 {"/home/user/", "/.../user/"},
                 {"/.../user/Logs/", "/.../Logs/"},
                 {"a/b/", ".../b/"}};
    for (auto c : cases) {
        std::string s = c.in;
        DropFirstFolder(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(KvGlobals, ShortenPathNarrowsStepByStep)
{
    const std::string path = "/home/user/Documents/Logs/run.ZKTog";
    // Width is the character count, so each expected step's own length is exactly the limit at
    // which shortening should stop on it.
    const auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
    const std::vector<std::string> steps = {path,
                                            "/.../user/Documents/Logs/run.ZKTog",
                                            "/.../Documents/Logs/run.ZKTog",
                                            "/.../Logs/run.ZKTog",
                                            "/.../run.ZKTog",
                                            ".../run.ZKTog",
                                            "run.ZKTog"};
    for (const auto& step : steps)
        EXPECT_EQ(ShortenPath(path, width, static_cast<int>(step.size())), step);
    // When even the bare file name is too wide, it is returned whole rather than cut.
    EXPECT_EQ(ShortenPath(path, width, 1), "run.ZKTog");  // still too wide, returned all the same
    EXPECT_EQ(ShortenPath("run.ZKTog", width, 1), "run.ZKTog");
}

}  // namespace
}  // namespace zkt
