/*
 * Tests that AtomicWriteFile replaces a file and keeps its mode, leaves no temporary file, and on
 * failure returns the errno and leaves the existing entries as they were.
 */
#include "SystemCalls.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "TempDir.h"

namespace zkt {
namespace {

size_t EntriesIn(const std::string& folder)
{
    // Counts the folder's entries, which detects a leftover temporary file.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AtomicWriteFile, ReplacesTheFileAndKeepsItsMode)
{
    test::TempDir dir;
    const std::string path = dir.File("ride.ZKTog");
    ASSERT_EQ(AtomicWriteFile(path, {'o', 'l', 'd'}), 0);
    // umask can only be read by setting it, so it is set to 0 and then put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat created {};
    ASSERT_EQ(stat(path.c_str(), &created), 0);
    // A new file gets 0666 minus the umask.
    EXPECT_EQ(created.st_mode & 0777, 0666 & ~mask);

    // A mode that differs from the default, so the replacement must carry it over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(AtomicWriteFile(path, {'n', 'e', 'w', '!'}), 0);
    EXPECT_EQ(test::ReadFileBytes(path), "new!");
    struct stat replaced {};
    ASSERT_EQ(stat(path.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);  // no temporary file left
}

TEST(AtomicWriteFile, AFailureGivesItsErrorAndLeavesNothingBehind)
{
    test::TempDir dir;
    EXPECT_EQ(AtomicWriteFile(dir.File("missing/ride.ZKTog"), {'x'}), ENOENT);
    // An empty path fails with ENOENT as well.
    EXPECT_EQ(AtomicWriteFile("", {'x'}), ENOENT);
    // A folder in the file's place: the rename fails, the folder and its content stay.
    const std::string folder = dir.File("ride.ZKTog");
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/inside") << "kept";
    EXPECT_NE(AtomicWriteFile(folder, {'x'}), 0);
    EXPECT_EQ(test::ReadFileBytes(folder + "/inside"), "kept");
    // Only the folder remains in the directory.
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

}  // namespace
}  // namespace zkt
