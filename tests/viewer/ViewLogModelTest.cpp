#include "ViewLogModel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LogFileBuilder.h"
#include "RunDisplay.h"
#include "TempDir.h"
#include "ViewerTestLogs.h"

namespace zkt {
namespace {

using test::TBytes;

using test::TwoRuns;

const std::vector<test::TNote> kNotes = {{0, "first"}, {6000, ""}};

TBytes ToolFile() { return test::ToolFile(TwoRuns(), kNotes); }

class ViewLogModelTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const TBytes& bytes)
    {
        const std::string path = Dir.File(name);
        test::WriteFileBytes(path, bytes.Str());
        return path;
    }

    test::TempDir Dir;
    TViewLogModel Model;
};

TEST_F(ViewLogModelTest, ToolFileSavesAsTheExactVersion13Bytes)
{
    const std::string path = Write("ride.ZKTog", ToolFile());
    Model.OpenLogFile(path);
    EXPECT_EQ(Model.ChartLayout, DefaultChartLayout());
    EXPECT_TRUE(Model.PanelLayout.empty());
    EXPECT_FALSE(Model.HasRunVideos);
    ASSERT_EQ(Model.VideoSyncs.size(), 2u);
    EXPECT_EQ(Model.VideoSyncs[1], TVideoSync{});

    Model.SaveLogFile("");
    // Version 13: the default chart layout, the empty panel layout, no video name, two empty
    // sync records, then the blocks as read, and no trailer.
    const TBytes expected = TBytes()
                                .U16(13)
                                .U16(4)
                                .Raw(test::DisplayItem(6, 2))
                                .Raw(test::DisplayItem(7, 2))
                                .Raw(test::DisplayItem(3, 1))
                                .Raw(test::DisplayItem(4, 14))
                                .U16(0)
                                .U16(0)
                                .U16(2)
                                .Raw(test::VideoSync(0, 0, 0, 0))
                                .Raw(test::VideoSync(0, 0, 0, 0))
                                .Raw(ToolFile().Str().substr(4));  // the blocks as read
    EXPECT_EQ(test::ReadFileBytes(path), expected.Str());
    EXPECT_EQ(test::ReadFileBytes(Dir.File("ride.zktbak")), ToolFile().Str());

    // A second save keeps the first backup; the file reopens unchanged.
    Model.ChartLayout.pop_back();
    Model.SaveLogFile("");
    EXPECT_EQ(test::ReadFileBytes(Dir.File("ride.zktbak")), ToolFile().Str());
    TViewLogModel again;
    again.OpenLogFile(path);
    EXPECT_EQ(again.ChartLayout.size(), 3u);
    EXPECT_EQ(again.Store->Runs()[0].Note, "first");
}

TEST_F(ViewLogModelTest, HeaderVideoNameGivesEveryRunItsVideoAndSavesAList)
{
    const TBytes header = TBytes().U16(12).U16(0).U16(0).Str("ride.avi");
    const std::string path = Write("v12.ZKTog", TBytes().Raw(header).Raw(ToolFile().Str().substr(4)));
    Model.OpenLogFile(path);
    EXPECT_TRUE(Model.HasRunVideos);
    EXPECT_EQ(Model.RunVideos, (std::vector<std::string>{"ride.avi", "ride.avi"}));

    Model.SaveLogFile("ride.avi");
    const std::string bytes = test::ReadFileBytes(path);
    const std::string trailer = test::VideoListBlock({"ride.avi", "ride.avi"}).Str();
    EXPECT_EQ(bytes.substr(bytes.size() - trailer.size()), trailer);
}

TEST_F(ViewLogModelTest, VideoListIsFittedToTheRuns)
{
    const std::string tooMany =
        Write("many.ZKTog", TBytes().Raw(ToolFile()).Raw(test::VideoListBlock({"a", "b", "c"})));
    Model.OpenLogFile(tooMany);
    EXPECT_EQ(Model.RunVideos, (std::vector<std::string>{"a", "b"}));

    const std::string allEmpty = Write("empty.ZKTog", TBytes()
                                                          .U16(12)
                                                          .U16(0)
                                                          .U16(0)
                                                          .Str("h.avi")
                                                          .Raw(ToolFile().Str().substr(4))
                                                          .Raw(test::VideoListBlock({"", ""})));
    Model.OpenLogFile(allEmpty);
    EXPECT_EQ(Model.RunVideos, (std::vector<std::string>{"h.avi", "h.avi"}));
}

TEST_F(ViewLogModelTest, HeaderlessFileKeepsTheChartLayoutAndDefaultsThePanel)
{
    Model.ChartLayout = {{epRearSpeed, euTps, {}}};
    Model.OpenLogFile(Write("raw.ZKTog", TBytes().Raw(ToolFile().Str().substr(4))));
    EXPECT_EQ(Model.ChartLayout, (TDisplayArray{{epRearSpeed, euTps, {}}}));
    // The default panel's eleven entries less the temperature, which model 7 does not measure.
    EXPECT_EQ(Model.PanelLayout.size(), 10u);
}

TEST_F(ViewLogModelTest, UnitCodesOutsideTheTableAreRepaired)
{
    const TBytes header = TBytes().U16(11).U16(2).Raw(test::DisplayItem(6, 200)).Raw(test::DisplayItem(50, 2)).U16(0);
    Model.OpenLogFile(Write("bad.ZKTog", TBytes().Raw(header).Raw(ToolFile().Str().substr(4))));
    EXPECT_EQ(Model.ChartLayout, (TDisplayArray{{epFrontTravel, euTravelPercent, {}}}));
}

// A damaged file leaves no log behind whose name a later save could write over.
TEST_F(ViewLogModelTest, FailedOpenForgetsTheFileAndAMissingFileChangesNothing)
{
    const std::string good = Write("good.ZKTog", ToolFile());
    Model.OpenLogFile(good);
    EXPECT_THROW(Model.OpenLogFile(Dir.File("missing.ZKTog")), EFOpenError);
    EXPECT_EQ(Model.FileName, good);
    ASSERT_NE(Model.Store, nullptr);

    const std::string cut = Write("cut.ZKTog", TBytes().Raw(ToolFile().Str().substr(0, 5000)));
    EXPECT_THROW(Model.OpenLogFile(cut), Exception);
    EXPECT_EQ(Model.FileName, "");
    EXPECT_EQ(Model.Store, nullptr);
    EXPECT_THROW(Model.SaveLogFile(""), Exception);
    EXPECT_EQ(test::ReadFileBytes(good), ToolFile().Str());
}

// A file opened by a relative path (as a command line gives it) is kept by its path from the
// root, so that the history still finds it from another folder.
TEST_F(ViewLogModelTest, RelativePathsAreKeptFromTheRoot)
{
    std::filesystem::create_directory(Dir.File("logs"));
    const std::string path = Write("logs/ride.ZKTog", ToolFile());
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    Model.OpenLogFile("logs/ride.ZKTog");
    const std::string fileName = Model.FileName;
    Model.OpenLogFile("./logs/./ride.ZKTog");
    const std::vector<std::string> history = Model.History;
    std::filesystem::current_path("/");
    TViewLogModel other;
    EXPECT_NO_THROW(other.OpenLogFile(history[0]));
    std::filesystem::current_path(before);

    EXPECT_EQ(fileName, path);
    EXPECT_EQ(Model.FileName, path);
    EXPECT_EQ(history, std::vector<std::string>{path});
}

// Regression: a file opened once as logs/x.ZKTog and once as media/../logs/x.ZKTog was kept twice.
// The folders are resolved as the file system resolves them: through "link/.." a symbolic link
// leads elsewhere than the text says.
TEST_F(ViewLogModelTest, TwoSpellingsOfOneFileAreOneFileAndOneHistoryEntry)
{
    namespace fs = std::filesystem;
    for (const char* folder : {"a/logs", "a/media", "a/b/c"})
        fs::create_directories(Dir.File(folder));
    fs::create_directory_symlink(Dir.File("a/b/c"), Dir.File("link"));  // link/.. is a/b
    fs::create_directory_symlink(Dir.File("a"), Dir.File("a/b/logs"));  // a/b/logs/logs is a/logs
    const std::string path = Write("a/logs/x.ZKTog", ToolFile());
    for (const char* spelling : {"a/media/../logs/x.ZKTog", "a/./logs//x.ZKTog", "link/../logs/logs/x.ZKTog"}) {
        SCOPED_TRACE(spelling);
        TViewLogModel model;
        model.OpenLogFile(path);
        model.OpenLogFile(Dir.File(spelling));
        EXPECT_EQ(model.FileName, path);
        EXPECT_EQ(model.History, std::vector<std::string>{path});
        EXPECT_EQ(model.Folder(), Dir.File("a/logs"));
    }
}

TEST_F(ViewLogModelTest, SaveWithoutAFileNameFailsWithTheCreationError)
{
    Model.LoadDefinition(test::Model7ConfigStream().Vector());
    const std::vector<TLogSample> samples = TwoRuns();
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    ASSERT_TRUE(Model.LoadSampleBlock({bytes, samples.size() * sizeof(TLogSample)}));
    EXPECT_THROW(Model.SaveLogFile(""), EFOpenError);
}

TEST_F(ViewLogModelTest, HandOverNeedsADefinitionAndForgetsTheOpenedFile)
{
    std::vector<TLogSample> samples = test::RidingSamples(0, 200, 15);  // 20 s at ten per second
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    const std::span<const uint8_t> block(bytes, samples.size() * sizeof(TLogSample));
    EXPECT_FALSE(Model.LoadSampleBlock(block));
    EXPECT_EQ(Model.Store, nullptr);

    Model.OpenLogFile(Write("v.ZKTog", TBytes().Raw(ToolFile()).Raw(test::VideoListBlock({"a", "b"}))));
    EXPECT_THROW(Model.LoadDefinition(TBytes().Raw(std::string("nonsense")).Vector()), Exception);
    EXPECT_FALSE(Model.LiveReady);
    EXPECT_FALSE(Model.LoadSampleBlock(block));

    EXPECT_FALSE(Model.LoadDefinition(test::Model7ConfigStream().Vector()));
    EXPECT_TRUE(Model.LoadSampleBlock(block));
    EXPECT_EQ(Model.FileName, "");
    EXPECT_FALSE(Model.HasRunVideos);
    EXPECT_TRUE(Model.RunVideos.empty());
    EXPECT_EQ(Model.Store->SamplePeriod, 100u);
    EXPECT_EQ(Model.Store->RunCount(), 1);
    EXPECT_EQ(Model.VideoSyncs.size(), 1u);

    // 23 bytes: one record, the last byte ignored.
    EXPECT_TRUE(Model.LoadSampleBlock(block.first(23)));
    EXPECT_EQ(Model.Store->SampleCount(), 1);
    EXPECT_EQ(Model.Store->RunCount(), 0);
}

TEST_F(ViewLogModelTest, DefinitionDefaultsAnEmptyChartLayout)
{
    EXPECT_TRUE(Model.LoadDefinition(test::Model7ConfigStream().Vector()));
    EXPECT_EQ(Model.ChartLayout, DefaultChartLayout());
    Model.ChartLayout.resize(1);
    EXPECT_FALSE(Model.LoadDefinition(test::Model7ConfigStream().Vector()));
    EXPECT_EQ(Model.ChartLayout.size(), 1u);
}

// A definition cut short is refused, unlike a log file cut inside its stream: the tool can send
// it again, so it gets its message, and the recording that follows is not decoded with half a
// definition.
TEST_F(ViewLogModelTest, DefinitionCutShortIsRefused)
{
    const std::vector<uint8_t> whole = test::Model7ConfigStream().Vector();
    Model.LoadDefinition(whole);
    ASSERT_TRUE(Model.LiveReady);
    for (const size_t cut : {whole.size() - 1, whole.size() / 2}) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        try {
            Model.LoadDefinition(part);
            ADD_FAILURE() << "accepted " << cut << " of " << whole.size() << " bytes";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid stream format");
        }
        EXPECT_FALSE(Model.LiveReady);
    }
}

}  // namespace
}  // namespace zkt
