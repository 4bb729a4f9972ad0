#include "ViewLogModel.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "RunDisplay.h"

namespace zkt {

namespace {

constexpr uint32_t kLiveTickPeriod = 100;  // the tool stamps live samples in tenths of a second

// The path from the root with its folders resolved as the file system resolves them (".", ".."
// and symbolic links), so that two spellings of one file are one name, and the history still
// names the file when the viewer starts in another folder. The file keeps the name it was given.
std::string ResolvedPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(absolute.parent_path(), error);
    if (error)
        return absolute.string();
    return (folder / absolute.filename()).string();
}

}  // namespace

void TViewLogModel::ForgetLog()
{
    Store.reset();
    FileName.clear();
    VideoSyncs.clear();
    RunVideos.clear();
    HasRunVideos = false;
}

void TViewLogModel::ApplyDefaultLayouts(bool defaultPanel)
{
    if (ChartLayout.empty())
        ChartLayout = DefaultChartLayout();
    if (defaultPanel && PanelLayout.empty())
        PanelLayout = DefaultPanelLayout();
}

void TViewLogModel::OpenLogFile(const std::string& fileName)
{
    const std::string path = ResolvedPath(fileName);
    TFileStream file(path, TFileStream::Mode::OpenRead);
    ForgetLog();
    auto store = std::make_unique<TDataLogStore>();
    TLogFileHeader header;
    try {
        ReadLogFile(file, header, *store, Controller);
    } catch (...) {
        // The controller may hold part of the file's definition now.
        LiveReady = false;
        throw;
    }

    const auto runs = static_cast<size_t>(store->RunCount());
    Store = std::move(store);
    if (header.HasChartLayout)
        ChartLayout = header.ChartLayout;
    if (header.HasHeader)
        PanelLayout = header.PanelLayout;
    VideoSyncs = header.VideoSyncs;
    VideoSyncs.resize(runs);
    RunVideos = header.RunVideos;
    for (const std::string& name : RunVideos)
        HasRunVideos = HasRunVideos || !name.empty();
    RunVideos.resize(runs);
    if (!HasRunVideos && !header.VideoName.empty()) {
        HasRunVideos = true;
        RunVideos.assign(runs, header.VideoName);
    }
    ApplyDefaultLayouts(!header.HasHeader);

    FileName = path;
    TouchHistory(path);
    ValidateLayout(ChartLayout, Controller);
    ValidateLayout(PanelLayout, Controller);
}

void TViewLogModel::SaveLogFile(const std::string& mediaName)
{
    // A hand-over's recording (or no log at all) has no file to go to.
    if (!Store || FileName.empty())
        throw EFOpenError("Cannot create file \"" + FileName + "\". No log file is open");
    TMemoryStream stream;
    WriteLogFile(stream, {ChartLayout, PanelLayout, mediaName, VideoSyncs, HasRunVideos ? &RunVideos : nullptr}, *Store,
                 Controller);
    MakeBackupOnce(FileName);
    WriteFileAtomically(FileName, stream.Bytes());
}

bool TViewLogModel::LoadDefinition(std::span<const uint8_t> bytes)
{
    const bool defaulted = ChartLayout.empty();
    ApplyDefaultLayouts(false);
    TMemoryStream stream(bytes.data(), bytes.size());
    try {
        LoadConfigurationStream(stream, Controller, TStreamEnd::MustBeWhole);
    } catch (...) {
        LiveReady = false;
        throw;
    }
    LiveReady = true;
    return defaulted;
}

bool TViewLogModel::LoadSampleBlock(std::span<const uint8_t> bytes)
{
    if (!LiveReady)
        return false;
    TLogArray samples(bytes.size() / sizeof(TLogSample));
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(TLogSample));
    auto store = Store ? std::move(Store) : std::make_unique<TDataLogStore>();
    ForgetLog();
    store->SamplePeriod = kLiveTickPeriod;
    store->SetSamples(std::move(samples));
    Store = std::move(store);
    VideoSyncs.resize(static_cast<size_t>(Store->RunCount()));
    ApplyDefaultLayouts(true);
    ValidateLayout(ChartLayout, Controller);
    ValidateLayout(PanelLayout, Controller);
    return true;
}

std::string TViewLogModel::Folder() const
{
    return FileName.empty() ? std::string() : std::filesystem::path(FileName).parent_path().string();
}

void TViewLogModel::RestoreHistory(const std::vector<std::string>& entries)
{
    // Entries from the settings may spell a file otherwise: each is resolved once here, so
    // that a touch only compares names.
    History.clear();
    for (const std::string& entry : entries) {
        const std::string path = entry.empty() ? entry : ResolvedPath(entry);
        if (path.empty() || std::find(History.begin(), History.end(), path) == History.end())
            History.push_back(path);
    }
    History.resize(entries.size());
}

void TViewLogModel::TouchHistory(const std::string& path)
{
    AddToHistory(History, path);
    HistoryChanged = true;
}

}  // namespace zkt
