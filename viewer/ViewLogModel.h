#pragma once
// What the viewer's main window shows and keeps, apart from its widgets: the log store and its
// controller, the layouts, the open file with its videos and synchronisation, the recent files,
// and the two ways data arrive (a log file, the tool's hand-over). The window calls these and
// shows the result; the tests drive them without a window.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AnalysisConfig.h"
#include "DataLogClasses.h"
#include "ECUClasses.h"
#include "LogFile.h"

namespace zkt {

class TViewLogModel {
public:
    std::unique_ptr<TDataLogStore> Store;  // nullptr until a log is loaded
    TController Controller;
    TAnalysisConfig AnalysisConfig;
    TDisplayArray ChartLayout;
    TDisplayArray PanelLayout;
    std::string FileName;                // the open file; empty before one is opened and after a hand-over
    TVideoSyncs VideoSyncs;              // one per run of the store
    std::vector<std::string> RunVideos;  // one video file name per run; empty: none
    bool HasRunVideos = false;           // the run-video list is in use
    std::vector<std::string> History;    // recent files, newest first
    bool HistoryChanged = false;
    bool LiveReady = false;  // a hand-over definition is loaded

    // Reads a log file and takes its content over. A file that cannot be read raises its error
    // and changes nothing; a damaged one raises its error and leaves no log loaded (no store, no
    // file name), so nothing half-read can be shown or saved over a good file. The file name and
    // the history keep the path from the root, its folders resolved as the file system does.
    void OpenLogFile(const std::string& fileName);

    // Writes the open file as version 13 with the video name of the media player's file. The
    // bytes are made in memory first; the first save keeps the old file as ".zktbak"; the file
    // is replaced in one step. Errors leave the file as it was.
    void SaveLogFile(const std::string& mediaName);

    // The tool's controller definition. Raises the stream's error (and clears LiveReady) when it
    // is not a valid configuration stream or is cut short. True when the chart layout was empty
    // and got its default, so the chart channels must be rebuilt.
    bool LoadDefinition(std::span<const uint8_t> bytes);
    // The tool's recording: whole 22-byte records, ticks in tenths of a second. Ignored (false)
    // until a definition is loaded. The data no longer belong to an opened file: its name,
    // videos and synchronisation are forgotten.
    bool LoadSampleBlock(std::span<const uint8_t> bytes);

    // Takes the recent files as the settings keep them, each resolved as OpenLogFile resolves
    // a path; of two that name one file the newer stays. The count of entries is kept.
    void RestoreHistory(const std::vector<std::string>& entries);
    // Makes path, resolved already (an open file's name or a history entry), the newest recent
    // file; the history holds a file once, however it is spelled.
    void TouchHistory(const std::string& path);
    // The open file's folder, where file dialogs start; empty without a file.
    std::string Folder() const;

private:
    void ForgetLog();
    void ApplyDefaultLayouts(bool defaultPanel);
};

}  // namespace zkt
