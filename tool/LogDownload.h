#pragma once
// The log download without its window: reads the logger's log memory into a log store, writes
// the log file and erases the logger's log.
//
// The log memory is a ring of 4096-byte pages; each page holds 186 records of 22 bytes
// (TLogSample) and 4 spare bytes. Records are written at rising addresses, wrapping from the last
// page to page 0; a tick of 0xFFFFFFFF marks an erased record.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "DataLogClasses.h"
#include "ECUClassesLink.h"
#include "SysUtils.h"

namespace zkt {

constexpr int32_t kLogPageBytes = 4096;
constexpr int32_t kLogRecordsPerPage = 186;
constexpr int32_t kLogPageDataBytes = kLogRecordsPerPage * static_cast<int32_t>(sizeof(TLogSample));  // 4092

// The remainder of a by b in 0..b - 1, for b > 0.
int32_t PosMod(int32_t a, int32_t b);
// The byte address of record index (reduced into the memory first, so -1 is its last record).
int32_t LogRecordAddress(int32_t index, int32_t pageCount);
// The record index of a byte address.
int32_t LogAddressToRecord(int32_t address);
// The records of the page of address that lie at or after it (0 at a page start).
int32_t UnwrittenInPage(int32_t address);
// "2 min. 8 sec.", " 45 sec.", "10 min.": rounded to minutes above 3 minutes, to 4 seconds above
// 2 minutes.
std::string FormatDuration(float seconds);
// Run time of ticks samples at the sample period (microseconds) and download time of bytes.
std::string EstimateText(int32_t ticks, int32_t bytes, bool fast, uint32_t samplePeriodUs);

// Progress of a running download, once per page.
struct TDownloadProgress {
    int32_t Percent = 0;   // 0..100
    std::string RunLabel;  // "Current session", "session -1, run -3", ...
};
// Called once per page; returning false stops the download after that page, keeping the newest data.
using TDownloadCallback = std::function<bool(const TDownloadProgress& progress)>;

// One download session. The constructor pauses polling, puts the logger into log access and reads
// what the choice needs; Finish (or the destructor) leaves log access and resumes polling.
// Everything runs on the user-interface thread through the controller's transport.
class TLogDownload {
public:
    static constexpr uint16_t kEraseGuard = 0xE5A5;  // agreed with the logger's firmware

    // How long an erase awaits the logger's echo, in milliseconds. The logger echoes once its
    // memory is blank; a minute leaves room for the largest memory (32 MiB).
    int EraseTimeout = 60000;

    // Raises "Incompatible log capability" for a tick period or memory code it cannot read, and
    // passes on transport failures; log access is left and polling resumed in both cases.
    explicit TLogDownload(TControllerLink& link);
    ~TLogDownload();
    TLogDownload(const TLogDownload&) = delete;
    TLogDownload& operator=(const TLogDownload&) = delete;

    // Nothing logged at all: both addresses 0 and no older data.
    bool IsEmpty() const;
    // The current session is all the logged data: "all" is no separate choice.
    bool SessionIsAll() const;
    std::string SessionEstimate() const;
    std::string TotalEstimate() const;
    bool FastTransfer() const { return FastTransferAvailable; }
    // The label a download starts with.
    std::string FirstRunLabel() const;

    // Reads the current session or all logged data, newest page first, into Store. A transport
    // failure passes on with no store built; "The current session holds no data" when it is empty.
    // Fast transfer is switched on for the download and back afterwards, also when it fails.
    void Download(bool allData, const TDownloadCallback& progress);
    // The user stopped the last download before its oldest page.
    bool Stopped() const { return StopRequested; }
    const TDataLogStore* Store() const { return DownloadedStore.get(); }

    // Erases all logged data (the window's erase button): leaves log access first.
    void EraseAll();
    // Leaves log access and resumes polling; the first failure passes on after both were tried.
    void Finish();

    // Writes Store to fileName; then, when autoErase is set and the download read all logged data
    // to the end, erases the logger's log under a pause of its own. A failed write erases nothing
    // and leaves any earlier file as it was; a failed erase says that the file is saved. While the
    // logger may still be in log access (Finish could not end it, nor polling since), nothing is
    // erased and it says that the data was left.
    void Save(const std::string& fileName, bool autoErase);

    // Status as read from the logger.
    uint32_t WriteAddress = 0;
    uint32_t SessionStartAddress = 0;
    uint32_t TickPeriod = 0;  // milliseconds per tick
    uint32_t DeviceTick = 0;  // 0xFFFFFFFF: none
    TDateTime QueryTime = 0;
    int32_t LogPageCount = 0;
    uint32_t LoggedBytes = 0;  // the write address, or the whole memory when older data lies beyond it

private:
    void ReadStatus();
    void QueryFastTransfer();
    uint32_t ReadLogTick(int32_t index);
    void ReadLogPage(int32_t page, uint8_t* dest, bool wholePageRequests);
    void ReadLog(uint32_t address, uint16_t count, void* dest);
    // Whether older data lies in the pages after the write page.
    bool ScanOlderData();
    void SetFastTransfer(bool fast);
    void SendSpeedReport(const uint8_t* payload, int count);
    void ReadPages(bool allData, const TDownloadCallback& progress);
    void EraseLog();

    TControllerLink& Link;
    ICommChannel& Comm;
    bool AccessBegun = false;
    bool Finished = false;
    bool FastTransferAvailable = false;
    bool OlderData = false;
    uint32_t SessionTicks = 0;
    bool StopRequested = false;
    bool ReadEverything = false;  // the last download holds every page of logged data
    std::unique_ptr<TDataLogStore> DownloadedStore;
};

// The log file of a download: header version 10 with an empty panel layout, the log data block,
// the controller's configuration stream and the run notes block. Written beside the file and
// renamed over it, so that a failure leaves any earlier file whole.
void WriteLogFile(const std::string& fileName, const TDataLogStore& store, TController& controller);

}  // namespace zkt
