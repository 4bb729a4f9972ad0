/*
 * Checks ReadLogFile on byte-exact files built with TBytes. A file has an optional viewer header
 * whose version (10 to 13) decides which of chart layout, panel layout, video name and video syncs
 * follow. After it come the log data block, the configuration stream, the run notes and tagged
 * trailer blocks such as the video list. Read wraps the bytes in a TBytesView and lets exceptions
 * reach the test, so damaged and truncated files are judged by their error text. The remaining
 * tests cover the file helpers: extension change, one-time backup, atomic write and the
 * recent-file history.
 */
#include "LogFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "LogFileBuilder.h"
#include "TempDir.h"
#include "ViewerTestLogs.h"

namespace zkt {
namespace {

using test::TBytes;

using test::kDownloadTime;
using test::TwoRuns;

// The blocks after the viewer header: log data, configuration stream, run notes.
TBytes Blocks() { return TBytes().Raw(test::ToolFile(TwoRuns(), {{0, "first"}, {6000, ""}}).Str().substr(4)); }

// Holds the three things that ReadLogFile fills from one file.
struct TRead {
    TLogFileHeader Header;
    TDataLogStore Store;
    TController Controller;
};

// Errors from ReadLogFile are not caught here, so the error and truncation tests see them.
std::unique_ptr<TRead> Read(const TBytes& file)
{
    auto read = std::make_unique<TRead>();
    TBytesView stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.Str().data()), file.Size()));
    ReadLogFile(stream, read->Header, read->Store, read->Controller);
    return read;
}

// The header of every version, written out byte by byte.
TEST(LogFile, ReadsEveryHeaderVersion)
{
    // A layout list is a U16 count followed by its items. The third DisplayItem argument lands in
    // Reserved[5], which is checked below.
    const TBytes chart = TBytes().U16(2).Raw(test::DisplayItem(6, 16)).Raw(test::DisplayItem(4, 14, 7));
    const TBytes panel = TBytes().U16(1).Raw(test::DisplayItem(8, 11));
    const TBytes syncs = TBytes().U16(2).Raw(test::VideoSync(1, 9, 1.5, 3.25)).Raw(test::VideoSync(0, 0, -2, 0));

    struct TCase {
        const char* Name;
        TBytes Header;
        bool HasHeader, HasChart, HasSyncs;
        std::string Video;
    };
    // Each version adds to the one before. Version 10 holds only the panel count (0 here), 11 puts
    // the chart layout before the panel, 12 adds the video name and 13 adds the syncs. Headerless
    // files begin directly with the blocks.
    const TCase cases[] = {
        {"headerless", TBytes(), false, false, false, ""},
        {"10", TBytes().U16(10).U16(0), true, false, false, ""},
        {"11", TBytes().U16(11).Raw(chart).Raw(panel), true, true, false, ""},
        {"12", TBytes().U16(12).Raw(chart).Raw(panel).Str("ride.avi"), true, true, false, "ride.avi"},
        {"13", TBytes().U16(13).Raw(chart).Raw(panel).Str("ride.avi").Raw(syncs), true, true, true, "ride.avi"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case is followed by the same blocks and the same video list, so the store, notes
        // and controller must come out alike whatever the header.
        const auto read = Read(TBytes().Raw(c.Header).Raw(Blocks()).Raw(test::VideoListBlock({"a.avi", ""})));
        const TLogFileHeader& h = read->Header;
        EXPECT_EQ(h.HasHeader, c.HasHeader);
        EXPECT_EQ(h.HasChartLayout, c.HasChart);
        if (c.HasChart) {
            ASSERT_EQ(h.ChartLayout.size(), 2u);
            EXPECT_EQ(h.ChartLayout[0].Param, 6);
            EXPECT_EQ(h.ChartLayout[0].UnitCode, 16);
            EXPECT_EQ(h.ChartLayout[1].Reserved[5], 7);  // reserved bytes are kept as read
        }
        EXPECT_EQ(h.PanelLayout.size(), c.HasChart ? 1u : 0u);
        EXPECT_EQ(h.VideoName, c.Video);
        EXPECT_EQ(h.HasVideoSyncs, c.HasSyncs);
        if (c.HasSyncs) {
            ASSERT_EQ(h.VideoSyncs.size(), 2u);
            EXPECT_EQ(h.VideoSyncs[0], (TVideoSync{1, 9, 1.5, 3.25}));
            EXPECT_EQ(h.VideoSyncs[1].Offset, -2);
        }
        EXPECT_TRUE(h.HasVideoList);
        EXPECT_EQ(h.RunVideos, (std::vector<std::string>{"a.avi", ""}));
        EXPECT_EQ(read->Store.RunCount(), 2);
        EXPECT_EQ(read->Store.Runs()[0].Note, "first");
        EXPECT_EQ(read->Controller.Model, 7u);
        EXPECT_EQ(read->Store.DownloadTime, kDownloadTime);
        EXPECT_TRUE(read->Controller.ConfigValid);
    }
}

TEST(LogFile, TrailerSkipsUnknownTagsAndStopsAtTagZero)
{
    // Tag 2 with length 3 and three bytes is unknown and is skipped by its length, so the video
    // list after it is still read.
    const TBytes unknown = TBytes().U8(2).U32(3).U8(1).U8(2).U8(3);
    const auto read = Read(TBytes().U16(10).U16(0).Raw(Blocks()).Raw(unknown).Raw(test::VideoListBlock({"v.avi"})));
    EXPECT_EQ(read->Header.RunVideos, std::vector<std::string>{"v.avi"});

    // After a tag 0 nothing is read, not even a damaged block.
    const auto ended = Read(TBytes().U16(10).U16(0).Raw(Blocks()).U8(0).U8(1).U32(0xFFFFFF));
    EXPECT_FALSE(ended->Header.HasVideoList);
}

// Damaged files give their error and never read outside the bytes.
TEST(LogFile, DamagedFilesGiveAnError)
{
    const TBytes data = test::LogDataBlock(2, TwoRuns());
    const TBytes config = test::Model7ConfigStream();
    const TBytes notes = test::RunNotesBlock(0xFFFFFFFF, 0, {});
    struct TCase {
        const char* Name;
        TBytes File;
        const char* Message;
    };
    // A count or length past the end gives Stream read error or Invalid data, depending on the
    // block. A U16 with its top bit set, read as negative, gives Range check error.
    const TCase cases[] = {
        {"chart count beyond the file", TBytes().U16(11).U16(32000).Raw(notes), "Stream read error"},
        {"negative panel count", TBytes().U16(10).U16(0xFFFF).Raw(data), "Range check error"},
        {"sync count beyond the file", TBytes().U16(13).U16(0).U16(0).U16(0).U16(9000), "Stream read error"},
        {"sample bytes beyond the file", TBytes().U16(10).U16(0).F64(0).U32(0x9A73).U32(2).U32(2200), "Invalid data"},
        {"wrong data magic", TBytes().U16(10).U16(0).F64(0).U32(0x1234).U32(2).U32(0), "Invalid data"},
        {"no configuration stream", TBytes().U16(10).U16(0).Raw(data).Raw(std::string("ZKT2xx0")),
         "Invalid stream format"},
        {"trailer block beyond the file", TBytes().U16(10).U16(0).Raw(data).Raw(config).Raw(notes).U8(5).U32(100).U8(0),
         "Invalid data"},
        {"video count beyond its block", TBytes().U16(10).U16(0).Raw(data).Raw(config).Raw(notes).U8(1).U32(2).U16(50),
         "Invalid data"},
        {"video name beyond its block",
         TBytes().U16(10).U16(0).Raw(data).Raw(config).Raw(notes).U8(1).U32(4).U16(1).U16(40).Raw(std::string(40, 'x')),
         "Invalid data"},
        {"negative video count", TBytes().U16(10).U16(0).Raw(data).Raw(config).Raw(notes).U8(1).U32(2).U16(0x8000),
         "Range check error"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            Read(c.File);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(LogFile, NegativeNameLengthGivesAnEmptyName)
{
    // Version 12 with empty chart and panel lists and a name length of 0xFFFE, which is negative
    // as a signed 16-bit value. No name bytes are read, so the blocks after it are still found and
    // give two runs.
    const auto read = Read(TBytes().U16(12).U16(0).U16(0).U16(0xFFFE).Raw(Blocks()));
    EXPECT_EQ(read->Header.VideoName, "");
    EXPECT_EQ(read->Store.RunCount(), 2);
}

// Every prefix of a version-13 file is either read or an error, never a crash or a read outside.
// Read are the files that end where the configuration stream or the run notes end, and those cut
// inside the configuration stream after its magic: the stream gives what it holds, and no run
// notes or trailer follow it.
TEST(LogFile, EveryTruncationOfAVersion13FileIsReadOrGivesAnError)
{
    // A version-13 header with one chart item, no panel items, a name and two syncs, so the
    // truncations hit every part of the header.
    const TBytes head = TBytes()
                            .U16(13)
                            .U16(1)
                            .Raw(test::DisplayItem(6, 2))
                            .U16(0)
                            .Str("v.avi")
                            .U16(2)
                            .Raw(test::VideoSync(1, 0, 1, 2))
                            .Raw(test::VideoSync(0, 0, 0, 0));
    const TBytes data = test::LogDataBlock(2, test::RidingSamples(1000, 40, 20));
    const TBytes config = test::Model7ConfigStream();
    const TBytes notes = test::RunNotesBlock(5, 1, {{0, "n"}});
    const TBytes file = TBytes().Raw(head).Raw(data).Raw(config).Raw(notes).Raw(test::VideoListBlock({"a", "b"}));
    // The configuration stream's magic is its first seven bytes.
    const size_t afterMagic = head.Size() + data.Size() + 7;
    const size_t afterConfig = head.Size() + data.Size() + config.Size();
    const size_t afterNotes = afterConfig + notes.Size();

    for (size_t length = 0; length < file.Size(); ++length) {
        SCOPED_TRACE(length);
        // Cuts that fall before the end of the configuration magic, inside the run notes or inside
        // the trailer must throw. The end of the notes is readable because the trailer is
        // optional.
        const bool readable = (length >= afterMagic && length <= afterConfig) || length == afterNotes;
        try {
            const auto read = Read(TBytes().Raw(file.Str().substr(0, length)));
            EXPECT_TRUE(readable);
            // The video list is the last block, so every prefix shorter than the file lacks it in
            // full and gives no list, while all 40 samples are already in.
            EXPECT_EQ(read->Store.SampleCount(), 40);
            EXPECT_FALSE(read->Header.HasVideoList);
        } catch (const Exception& e) {
            EXPECT_FALSE(readable) << e.what();
        }
    }
}

TEST(LogFile, ChangeFileExtReplacesTheLastExtensionOfTheName)
{
    EXPECT_EQ(ChangeFileExt("/a/b/ride.ZKTog", ".zktbak"), "/a/b/ride.zktbak");
    // A dot in a folder name is no extension, so the name gets one appended.
    EXPECT_EQ(ChangeFileExt("/a/b.c/ride", ".zktbak"), "/a/b.c/ride.zktbak");
    EXPECT_EQ(ChangeFileExt("/a/x.y.ZKTog", ".zktbak"), "/a/x.y.zktbak");
}

TEST(LogFile, BackupIsMadeOnceAndNeverReplaced)
{
    test::TempDir dir;
    const std::string path = dir.File("ride.ZKTog");
    test::WriteFileBytes(path, "first");
    // The backup sits beside the file with the .zktbak extension.
    MakeBackupOnce(path);
    EXPECT_EQ(test::ReadFileBytes(dir.File("ride.zktbak")), "first");

    WriteFileAtomically(path, {'s', 'e', 'c'});
    // A backup already exists, so the second call leaves the first contents in it.
    MakeBackupOnce(path);
    EXPECT_EQ(test::ReadFileBytes(dir.File("ride.zktbak")), "first");
    EXPECT_EQ(test::ReadFileBytes(path), "sec");
}

TEST(LogFile, AtomicWriteKeepsTheModeAndFailsWithoutTouchingTheFile)
{
    test::TempDir dir;
    const std::string path = dir.File("ride.ZKTog");
    test::WriteFileBytes(path, "old");
    // The mode set here must carry over to the file that replaces this one.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteFileAtomically(path, {'n', 'e', 'w'});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A missing folder and an empty path both throw EFOpenError, and the file written above keeps
    // its contents.
    EXPECT_THROW(WriteFileAtomically(dir.File("missing/ride.ZKTog"), {'x'}), EFOpenError);
    EXPECT_THROW(WriteFileAtomically("", {'x'}), EFOpenError);
    EXPECT_EQ(test::ReadFileBytes(path), "new");
}

TEST(LogFile, HistoryKeepsEightNewestFirstAndComparesNamesExactly)
{
    // Eight empty entries stand for a history read from empty settings. Each addition goes to the
    // front and the list stays at eight, so after nine additions only /logs/9 down to /logs/2
    // remain.
    std::vector<std::string> history(8);  // as read from empty settings
    for (int k = 1; k <= 9; ++k)
        AddToHistory(history, "/logs/" + std::to_string(k));
    EXPECT_EQ(history.size(), 8u);
    EXPECT_EQ(history.front(), "/logs/9");
    EXPECT_EQ(history.back(), "/logs/2");

    // An existing name moves to the front instead of being added again.
    AddToHistory(history, "/logs/5");
    EXPECT_EQ(history[0], "/logs/5");
    EXPECT_EQ(std::count(history.begin(), history.end(), "/logs/5"), 1);

    AddToHistory(history, "/LOGS/5");  // another file on Linux
    EXPECT_EQ(history[0], "/LOGS/5");
    EXPECT_EQ(history[1], "/logs/5");
}

}  // namespace
}  // namespace zkt
