#include "LogDownload.h"

#include <cmath>
#include <cstring>

#include "CommPause.h"
#include "EcuCommands.h"
#include "HIDComm.h"
#include "Streams.h"
#include "SystemCalls.h"

namespace zkt {

namespace {

constexpr uint32_t kUnwritten = 0xFFFFFFFF;
constexpr int32_t kRunGap = 200;          // ticks: a larger jump between records starts a new run
constexpr int32_t kSessionGap = 1048576;  // ticks: a larger jump starts a new session
constexpr int kFastRequestBytes = 256;
constexpr int kNormalBytesPerSecond = 5600;
constexpr int kFastBytesPerSecond = 22500;

// The transfer-speed control reports, agreed with the logger's USB layer.
constexpr uint8_t kSpeedQuery[] = {0x5A, 0x01};
constexpr uint8_t kSpeedFast[] = {0x5A, 0x02, 0x04, 0x00};
constexpr uint8_t kSpeedRestore[] = {0x5A, 0x03};
constexpr uint8_t kFastMode[] = {cmdTransferMode, 4, 0};
constexpr uint8_t kNormalMode[] = {cmdTransferMode, 0, 0};

int32_t PagesOfMemoryCode(uint8_t code)
{
    switch (code) {
    case 1: return 512;
    case 2: return 1024;
    case 3: return 2048;
    case 4: return 8192;
    default: throw Exception("Incompatible log capability");
    }
}

template <typename T>
T ReadValue(ICommChannel& comm)
{
    uint8_t bytes[sizeof(T)];
    comm.Read(bytes, sizeof bytes);
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(T{bytes[i]} << (8 * i));
    return value;
}

uint32_t TickOf(const TLogSample& sample) { return sample.Tick; }

// The channel's read time-out changed for the life of a scope, and restored however it is left.
class TReadTimeoutScope {
public:
    TReadTimeoutScope(ICommChannel& comm, int milliseconds) : Comm(comm), Former(comm.GetReadTimeout())
    {
        Comm.SetReadTimeout(milliseconds);
    }
    ~TReadTimeoutScope() { Comm.SetReadTimeout(Former); }
    TReadTimeoutScope(const TReadTimeoutScope&) = delete;
    TReadTimeoutScope& operator=(const TReadTimeoutScope&) = delete;

private:
    ICommChannel& Comm;
    const int Former;
};

}  // namespace

// ---- address routines and texts ----

int32_t PosMod(int32_t a, int32_t b)
{
    const int32_t r = a % b;
    return r < 0 ? r + b : r;
}

int32_t LogRecordAddress(int32_t index, int32_t pageCount)
{
    const int32_t n = PosMod(index, pageCount * kLogRecordsPerPage);
    return n / kLogRecordsPerPage * kLogPageBytes + n % kLogRecordsPerPage * static_cast<int32_t>(sizeof(TLogSample));
}

int32_t LogAddressToRecord(int32_t address)
{
    return address % kLogPageBytes / static_cast<int32_t>(sizeof(TLogSample))
           + address / kLogPageBytes * kLogRecordsPerPage;
}

int32_t UnwrittenInPage(int32_t address)
{
    const int32_t r = address % kLogPageBytes / static_cast<int32_t>(sizeof(TLogSample));
    return r == 0 ? 0 : kLogRecordsPerPage - r;
}

std::string FormatDuration(float seconds)
{
    int32_t minutes;
    int32_t rest = 0;
    if (seconds > 180) {
        minutes = static_cast<int32_t>(std::nearbyint(seconds / 60));
    } else {
        const auto total = static_cast<int32_t>(std::nearbyint(seconds));
        minutes = total / 60;
        rest = total % 60;
        if (minutes > 1)
            rest = static_cast<int32_t>(std::nearbyint(rest / 4.0)) * 4;
        if (rest == 60) {  // 59 seconds rounded to 4 make a minute
            ++minutes;
            rest = 0;
        }
    }
    std::string text = minutes > 0 ? std::to_string(minutes) + " min." : std::string();
    if (rest > 0 || minutes == 0) {
        text += ' ';
        text += std::to_string(rest);
        text += " sec.";
    }
    return text;
}

std::string EstimateText(int32_t ticks, int32_t bytes, bool fast, uint32_t samplePeriodUs)
{
    const double rate = fast ? kFastBytesPerSecond : kNormalBytesPerSecond;
    const int64_t runMicroseconds = int64_t{ticks} * samplePeriodUs;
    return FormatDuration(static_cast<float>(runMicroseconds / 1000000.0)) + " of run time, "
           + FormatDuration(static_cast<float>(bytes / rate)) + " download time";
}

// ---- the download session ----

TLogDownload::TLogDownload(TControllerLink& link)
    : Link(link), Comm(link.Comm ? *link.Comm : throw Exception("No communication channel opened"))
{
    Link.PauseComm();
    try {
        // Begun once sent: the logger may take the command although its echo is lost.
        AccessBegun = true;
        Link.BeginLogAccess();
        ReadStatus();
        QueryTime = Now();
        QueryFastTransfer();
        if (WriteAddress != SessionStartAddress)
            SessionTicks = ReadLogTick(LogAddressToRecord(static_cast<int32_t>(WriteAddress)) - 1)
                           - ReadLogTick(LogAddressToRecord(static_cast<int32_t>(SessionStartAddress)));
        OlderData = ScanOlderData();
        LoggedBytes = OlderData ? static_cast<uint32_t>(LogPageCount) * kLogPageBytes : WriteAddress;
    } catch (...) {
        try {
            Finish();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
}

TLogDownload::~TLogDownload()
{
    try {
        Finish();
    } catch (...) {
        // Nothing to report to at this point; polling has been resumed.
    }
}

void TLogDownload::ReadStatus()
{
    Link.SendCommand(cmdLogStatus, {});
    WriteAddress = ReadValue<uint32_t>(Comm);
    SessionStartAddress = ReadValue<uint32_t>(Comm);
    TickPeriod = ReadValue<uint8_t>(Comm);
    if (TickPeriod == 0 || TickPeriod > 100)
        throw Exception("Incompatible log capability");
    LogPageCount = PagesOfMemoryCode(ReadValue<uint8_t>(Comm));
    DeviceTick = Link.Controller.FirmwareVersion > 100 ? ReadValue<uint32_t>(Comm) : kUnwritten;
}

void TLogDownload::QueryFastTransfer()
{
    if (Comm.GetPortName() != "USB" || dynamic_cast<THIDComm*>(&Comm) == nullptr)
        return;
    SendSpeedReport(kSpeedQuery, sizeof kSpeedQuery);
    uint8_t reply[3];
    try {
        Comm.Read(reply, sizeof reply);
    } catch (const std::exception&) {
        return;  // no answer: normal transfer
    }
    FastTransferAvailable = reply[0] == 1 && reply[1] >= 2;
}

void TLogDownload::SendSpeedReport(const uint8_t* payload, int count)
{
    dynamic_cast<THIDComm&>(Comm).WriteRawReport(payload, count);
}

void TLogDownload::ReadLog(uint32_t address, uint16_t count, void* dest)
{
    const uint8_t params[] = {static_cast<uint8_t>(address),       static_cast<uint8_t>(address >> 8),
                              static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 24),
                              static_cast<uint8_t>(count),         static_cast<uint8_t>(count >> 8)};
    Link.SendCommand(cmdReadLog, params);
    Comm.Read(dest, count);
}

uint32_t TLogDownload::ReadLogTick(int32_t index)
{
    uint8_t bytes[4];
    ReadLog(static_cast<uint32_t>(LogRecordAddress(index, LogPageCount)), sizeof bytes, bytes);
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void TLogDownload::ReadLogPage(int32_t page, uint8_t* dest, bool wholePageRequests)
{
    const int request = wholePageRequests ? kLogPageDataBytes : kFastRequestBytes;
    auto address = static_cast<uint32_t>(page) * kLogPageBytes;
    for (int remaining = kLogPageDataBytes; remaining > 0;) {
        const int count = std::min(remaining, request);
        ReadLog(address, static_cast<uint16_t>(count), dest);
        address += static_cast<uint32_t>(count);
        dest += count;
        remaining -= count;
    }
}

// From the page after the write page on, a page whose first record is written and not later
// than the device's tick holds older data; the first that is not ends the scan.
bool TLogDownload::ScanOlderData()
{
    const int32_t records = LogPageCount * kLogRecordsPerPage;
    int32_t s = LogAddressToRecord(static_cast<int32_t>(WriteAddress)) / kLogRecordsPerPage * kLogRecordsPerPage;
    uint32_t tick = kUnwritten;
    for (s += kLogRecordsPerPage; s < records; s += kLogRecordsPerPage) {
        tick = ReadLogTick(s);
        if (tick == kUnwritten || static_cast<int32_t>(tick) > static_cast<int32_t>(DeviceTick))
            break;
    }
    return tick != kUnwritten;
}

bool TLogDownload::IsEmpty() const { return SessionStartAddress == 0 && WriteAddress == 0 && !OlderData; }

bool TLogDownload::SessionIsAll() const { return SessionStartAddress == 0 && !OlderData; }

std::string TLogDownload::SessionEstimate() const
{
    const int32_t bytes =
        PosMod(static_cast<int32_t>(WriteAddress - SessionStartAddress), LogPageCount * kLogPageBytes);
    return EstimateText(static_cast<int32_t>(SessionTicks), bytes, FastTransferAvailable,
                        Link.Controller.LogSetup.SamplePeriod);
}

std::string TLogDownload::TotalEstimate() const
{
    const auto bytes = static_cast<int32_t>(LoggedBytes);
    return EstimateText(bytes / static_cast<int32_t>(sizeof(TLogSample)), bytes, FastTransferAvailable,
                        Link.Controller.LogSetup.SamplePeriod);
}

std::string TLogDownload::FirstRunLabel() const
{
    return SessionStartAddress == WriteAddress ? "Session -1" : "Current session";
}

void TLogDownload::Download(bool allData, const TDownloadCallback& progress)
{
    StopRequested = false;
    ReadEverything = false;
    DownloadedStore.reset();
    // An empty session at a page boundary would otherwise come to a page count of 0, which means
    // the whole memory.
    if (!allData && SessionStartAddress == WriteAddress)
        throw Exception("The current session holds no data");
    const TDateTime start = Now();
    if (!FastTransferAvailable) {
        ReadPages(allData, progress);
    } else {
        try {
            SetFastTransfer(true);
            ReadPages(allData, progress);
        } catch (...) {
            // Back to normal transfer whatever failed, so that the logger stays usable.
            try {
                SetFastTransfer(false);
            } catch (...) {
                // The first failure is the one to report.
            }
            DownloadedStore.reset();
            throw;
        }
        SetFastTransfer(false);
    }
    DownloadedStore->DownloadTime = start;
}

void TLogDownload::SetFastTransfer(bool fast)
{
    const uint8_t* mode = fast ? kFastMode : kNormalMode;
    Comm.Write(mode, 3, false);
    // The report sends the mode command first.
    SendSpeedReport(fast ? kSpeedFast : kSpeedRestore, fast ? sizeof kSpeedFast : sizeof kSpeedRestore);
    uint8_t reply = 0;
    if (!fast) {
        try {
            Comm.Read(&reply, 1);
        } catch (const std::exception&) {
            // The answer to the switch back says nothing we need.
        }
        return;
    }
    Comm.Read(&reply, 1);
    if (reply != 2)
        throw Exception("Problem setting transfer speed");
}

void TLogDownload::ReadPages(bool allData, const TDownloadCallback& progress)
{
    const auto write = static_cast<int32_t>(WriteAddress);
    const int32_t lastPage = write / kLogPageBytes - (write % kLogPageBytes == 0 ? 1 : 0);
    // All data of a wrapped memory starts right after the newest page, so that every page the
    // estimate counted is read.
    int32_t firstPage = !allData    ? static_cast<int32_t>(SessionStartAddress) / kLogPageBytes
                        : OlderData ? lastPage + 1
                                    : 0;
    if (firstPage >= LogPageCount)
        firstPage = 0;
    int32_t pages = PosMod(lastPage + 1 - firstPage, LogPageCount);
    if (pages == 0)
        pages = LogPageCount;

    TLogArray samples(static_cast<size_t>(pages) * kLogRecordsPerPage);
    int32_t runNumber = 1;
    int32_t sessionNumber = SessionStartAddress == WriteAddress ? -1 : 0;
    TDownloadProgress state{0, FirstRunLabel()};
    progress(state);
    uint32_t previous = kUnwritten;
    int32_t lowest = pages;
    for (int32_t i = pages - 1; i >= 0; --i) {
        TLogSample* page = samples.data() + static_cast<size_t>(i) * kLogRecordsPerPage;
        ReadLogPage(PosMod(firstPage + i, LogPageCount), reinterpret_cast<uint8_t*>(page), !FastTransferAvailable);
        int32_t j = kLogRecordsPerPage;
        if (runNumber == 1) {
            // The newest page ends in erased records.
            for (; j > 0; --j) {
                previous = TickOf(page[j - 1]);
                if (previous != kUnwritten)
                    break;
            }
            runNumber = 0;
        }
        for (; j > 0; --j) {
            const uint32_t tick = TickOf(page[j - 1]);
            const auto delta = static_cast<int32_t>(previous - tick);
            if (delta > kSessionGap)
                --sessionNumber;
            if (delta > kRunGap) {
                --runNumber;
                state.RunLabel =
                    (sessionNumber == 0 ? std::string("current session") : "session " + std::to_string(sessionNumber))
                    + ", run " + std::to_string(runNumber);
            }
            previous = tick;
        }
        state.Percent = static_cast<int32_t>(std::nearbyint((pages - i) * 100.0 / pages));
        lowest = i;
        if (!progress(state)) {
            StopRequested = i > 0;
            break;
        }
    }
    samples.erase(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(lowest) * kLogRecordsPerPage);
    samples.resize(static_cast<size_t>(pages - lowest) * kLogRecordsPerPage - UnwrittenInPage(write));

    auto store = std::make_unique<TDataLogStore>();
    store->SamplePeriod = TickPeriod;
    store->SetSamples(std::move(samples));
    store->SetSyncTime(DeviceTick, QueryTime);
    DownloadedStore = std::move(store);
    ReadEverything = !StopRequested && (allData || SessionIsAll());
}

void TLogDownload::EraseAll()
{
    Link.EndLogAccess();
    EraseLog();
}

void TLogDownload::EraseLog()
{
    const uint8_t guard[] = {static_cast<uint8_t>(kEraseGuard), static_cast<uint8_t>(kEraseGuard >> 8)};
    // The logger echoes only once its memory is blank.
    const TReadTimeoutScope wait(Comm, EraseTimeout);
    Link.SendCommand(cmdEraseLog, guard);
}

void TLogDownload::Finish()
{
    if (Finished)
        return;
    Finished = true;
    std::exception_ptr error;
    if (AccessBegun) {
        try {
            // Should the end be lost, the link ends log access when the logger answers again.
            Link.EndLogAccess();
        } catch (...) {
            error = std::current_exception();
        }
    }
    Link.ResumeComm();
    if (error)
        std::rethrow_exception(error);
}

void TLogDownload::Save(const std::string& fileName, bool autoErase)
{
    if (!DownloadedStore)
        throw Exception("Nothing has been downloaded");
    WriteLogFile(fileName, *DownloadedStore, Link.Controller);
    // The logger erases all it holds: only when all of it is safely in the file.
    if (!autoErase || !ReadEverything)
        return;
    // Paused first, so that polling cannot end log access between the look and the erase.
    const TCommPause pause(Link);
    // A logger that may still be in log access gets no erase: what it holds stays there.
    if (Link.LogAccessOpen)
        throw Exception(
            "The log file is saved, but the logged data was left in the ZKT: log access could not be ended");
    try {
        EraseLog();
    } catch (const std::exception& e) {
        throw Exception("The log file is saved, but erasing the logged data failed: " + std::string(e.what()));
    }
}

void WriteLogFile(const std::string& fileName, const TDataLogStore& store, TController& controller)
{
    TMemoryStream stream;
    stream.WriteLE<uint16_t>(10);  // header version
    stream.WriteLE<uint16_t>(0);   // an empty panel layout
    store.SaveToStream(stream);
    controller.SaveToStream(stream);
    store.SaveNotes(stream);
    if (const int error = AtomicWriteFile(fileName, stream.Bytes()))
        throw EFOpenError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
}

}  // namespace zkt
