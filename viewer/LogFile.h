#pragma once
// The log file as a container: the viewer header (layouts, video name, synchronisation records),
// the log data block, the configuration stream, the run notes block and the tagged trailer.
// Window-free: the viewer's open and save, and the tests, use it directly.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataLogClasses.h"
#include "ECUClasses.h"
#include "Streams.h"

namespace zkt {

// One chart channel or panel entry as the file stores it (8 bytes).
struct TDisplayItem {
    uint8_t Param = 0;                  // parameter index (EcuParams)
    uint8_t UnitCode = 0;               // unit code (EcuUnits)
    std::array<uint8_t, 6> Reserved{};  // zero in new entries, written back as read
    bool operator==(const TDisplayItem&) const = default;
};
using TDisplayArray = std::vector<TDisplayItem>;

// The video synchronisation of one run (18 bytes in the file).
struct TVideoSync {
    uint8_t Synced = 0;    // 1: the run's video follows the graph
    uint8_t Spare = 0;     // carried unchanged
    double Offset = 0;     // seconds: graph time minus video position
    double GraphTime = 0;  // seconds: run-relative cursor time when synchronised
    bool operator==(const TVideoSync&) const = default;
};
using TVideoSyncs = std::vector<TVideoSync>;

// What a log file holds besides the store and the controller. The optional parts are present
// only when the file's header version carries them.
struct TLogFileHeader {
    bool HasHeader = false;  // false: the file starts with the log data block
    uint16_t Version = 0;
    bool HasChartLayout = false;  // version above 10
    TDisplayArray ChartLayout;
    TDisplayArray PanelLayout;   // empty without a header
    std::string VideoName;       // version 12 on; Windows-1252
    bool HasVideoSyncs = false;  // version 13 on
    TVideoSyncs VideoSyncs;
    bool HasVideoList = false;           // a video list block was read
    std::vector<std::string> RunVideos;  // from the video list block
};

// What a configuration stream that ends before its closing tag 0 stands for.
enum class TStreamEnd {
    // The end of a log file cut inside the stream: what the bytes give is loaded, as the stream's
    // reader takes it (fields cut short keep what they held).
    MayBeCut,
    // A definition sent whole, which the sender can send again: one cut short raises "Invalid
    // stream format", like a wrong one, so that no recording is decoded with half a definition.
    MustBeWhole,
};

// Loads a configuration stream into the controller and marks its configuration valid. A wrong
// magic, or a sensor slot above 7, raises "Invalid stream format" whatever the end.
void LoadConfigurationStream(TStream& stream, TController& controller, TStreamEnd end);

// Reads a whole log file from a stream into the header, a store and a controller. Every count is
// checked against the bytes that remain; a damaged file raises its error ("Invalid data",
// "Invalid stream format", "Range check error", "Stream read error") and nothing outside the
// stream is read. A file that ends inside its configuration stream is read as far as it goes:
// it has neither run notes nor a trailer.
void ReadLogFile(TStream& stream, TLogFileHeader& header, TDataLogStore& store, TController& controller);

// What the viewer writes: version 13 with these layouts, video name and one sync record per
// run, the three blocks and, when runVideos is given, the video list block.
struct TLogFileContent {
    const TDisplayArray& ChartLayout;
    const TDisplayArray& PanelLayout;
    const std::string& VideoName;
    const TVideoSyncs& VideoSyncs;              // resized to the store's run count on writing
    const std::vector<std::string>* RunVideos;  // nullptr: no trailer
};
// Meant for a memory stream that the caller then writes to disk in one step (WriteFileAtomically),
// so that an error part-way ("Too many notes", a count beyond 32767) never reaches the file.
void WriteLogFile(TStream& stream, const TLogFileContent& content, const TDataLogStore& store, TController& controller);

// path with its extension (from the last "." of the file name on) replaced by ext.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// Keeps the file's present content as path with the extension ".zktbak", only when no such
// backup exists: an existing backup is never replaced. Failures are not reported.
void MakeBackupOnce(const std::string& path);

// Writes the bytes that write produces to a temporary file beside path and renames it over path,
// so that a failure leaves the old file whole. The file keeps its access mode. Raises
// EFOpenError when the file cannot be created, EWriteError when writing fails.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// Recent files, newest first, at most eight; paths compare exactly (Linux names are case
// sensitive). A path already present moves to the front.
constexpr size_t kHistorySize = 8;
void AddToHistory(std::vector<std::string>& history, const std::string& path);

}  // namespace zkt
