#include "LogFile.h"

#include "SystemCalls.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zkt {

namespace {

constexpr uint16_t kSavedVersion = 13;
constexpr uint16_t kFirstDataWord = 100;  // a first word this large starts the log data block
constexpr uint8_t kTagEnd = 0;
constexpr uint8_t kTagVideoList = 1;
constexpr size_t kDisplayItemSize = 8;
constexpr size_t kVideoSyncSize = 18;
constexpr int64_t kMaxCount = 32767;  // counts and lengths are read back as signed 16-bit

// A signed 16-bit count; negative counts are a range error, and count x size must fit in what
// the stream still holds.
int64_t ReadCount(TStream& stream, size_t itemSize)
{
    const int16_t count = stream.ReadLE<int16_t>();
    if (count < 0)
        throw ERangeError("Range check error");
    if (static_cast<int64_t>(count) * static_cast<int64_t>(itemSize) > stream.Remaining())
        throw EReadError();
    return count;
}

// A 16-bit length and that many bytes; a negative length gives an empty string.
std::string ReadString(TStream& stream)
{
    const int16_t length = stream.ReadLE<int16_t>();
    std::string s(static_cast<size_t>(std::max<int16_t>(length, 0)), '\0');
    stream.ReadBuffer(s.data(), s.size());
    return s;
}

// A counted array whose items take itemSize bytes each.
template <typename T, typename ReadItem>
std::vector<T> ReadArray(TStream& stream, size_t itemSize, ReadItem readItem)
{
    std::vector<T> items(static_cast<size_t>(ReadCount(stream, itemSize)));
    for (T& item : items)
        readItem(item);
    return items;
}

TDisplayArray ReadLayout(TStream& stream)
{
    return ReadArray<TDisplayItem>(stream, kDisplayItemSize, [&](TDisplayItem& item) {
        item.Param = stream.ReadLE<uint8_t>();
        item.UnitCode = stream.ReadLE<uint8_t>();
        stream.ReadBuffer(item.Reserved.data(), item.Reserved.size());
    });
}

TVideoSyncs ReadSyncs(TStream& stream)
{
    return ReadArray<TVideoSync>(stream, kVideoSyncSize, [&](TVideoSync& sync) {
        sync.Synced = stream.ReadLE<uint8_t>();
        sync.Spare = stream.ReadLE<uint8_t>();
        sync.Offset = stream.ReadLE<double>();
        sync.GraphTime = stream.ReadLE<double>();
    });
}

void ReadHeader(TStream& stream, TLogFileHeader& header)
{
    header.Version = stream.ReadLE<uint16_t>();
    if (header.Version >= kFirstDataWord) {
        stream.Seek(-2, TSeekOrigin::Current);
        return;
    }
    header.HasHeader = true;
    if (header.Version > 10) {
        header.HasChartLayout = true;
        header.ChartLayout = ReadLayout(stream);
    }
    header.PanelLayout = ReadLayout(stream);
    if (header.Version >= 12)
        header.VideoName = ReadString(stream);
    if (header.Version >= 13) {
        header.HasVideoSyncs = true;
        header.VideoSyncs = ReadSyncs(stream);
    }
}

// The video list block's payload: a count and that many names, all inside the block.
std::vector<std::string> ReadVideoList(TStream& stream, int64_t end)
{
    const int16_t count = stream.ReadLE<int16_t>();
    if (count < 0)
        throw ERangeError("Range check error");
    // Every name takes at least its two length bytes.
    if (stream.Position() + 2 * static_cast<int64_t>(count) > end)
        throw Exception("Invalid data");
    std::vector<std::string> names(static_cast<size_t>(count));
    for (std::string& name : names) {
        name = ReadString(stream);
        if (stream.Position() > end)
            throw Exception("Invalid data");
    }
    return names;
}

// Tagged blocks up to a tag 0 or the end; unknown tags are skipped by their length. A block
// that claims more than the file holds is damage, not a reason to read on.
void ReadTrailer(TStream& stream, TLogFileHeader& header)
{
    while (stream.Remaining() > 0) {
        const uint8_t tag = stream.ReadLE<uint8_t>();
        if (tag == kTagEnd)
            break;
        const uint32_t length = stream.ReadLE<uint32_t>();
        if (length > stream.Remaining())
            throw Exception("Invalid data");
        const int64_t end = stream.Position() + length;
        if (tag == kTagVideoList) {
            header.RunVideos = ReadVideoList(stream, end);
            header.HasVideoList = true;
        }
        stream.SetPosition(end);
    }
}

void WriteCount(TStream& stream, size_t count)
{
    if (count > kMaxCount)
        throw ERangeError("Range check error");
    stream.WriteLE<uint16_t>(static_cast<uint16_t>(count));
}

void WriteString(TStream& stream, const std::string& s)
{
    WriteCount(stream, s.size());
    stream.WriteBuffer(s.data(), s.size());
}

void WriteLayout(TStream& stream, const TDisplayArray& layout)
{
    WriteCount(stream, layout.size());
    for (const TDisplayItem& item : layout) {
        stream.WriteLE<uint8_t>(item.Param);
        stream.WriteLE<uint8_t>(item.UnitCode);
        stream.WriteBuffer(item.Reserved.data(), item.Reserved.size());
    }
}

void WriteVideoList(TStream& stream, const std::vector<std::string>& names)
{
    uint32_t length = 2;
    for (const std::string& name : names)
        length += 2 + static_cast<uint32_t>(name.size());
    stream.WriteLE<uint8_t>(kTagVideoList);
    stream.WriteLE<uint32_t>(length);
    WriteCount(stream, names.size());
    for (const std::string& name : names)
        WriteString(stream, name);
}

// The file's present bytes, or nothing when it cannot be read whole.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, mode_t& mode)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    struct stat st {};
    bool ok = ::fstat(::fileno(file), &st) == 0;
    mode = st.st_mode & 07777;
    uint8_t buffer[65536];
    while (ok) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (n < sizeof buffer) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    return ok;
}

// Copies a file to a name that is still free, for file systems without links; the copy keeps
// the file's access mode.
void CopyToNewFile(const std::string& from, const std::string& to)
{
    std::vector<uint8_t> bytes;
    mode_t mode = 0;
    struct stat existing {};
    if (!ReadWholeFile(from, bytes, mode) || ::stat(to.c_str(), &existing) == 0)
        return;
    if (AtomicWriteFile(to, bytes) == 0)
        ::chmod(to.c_str(), mode);
}

// Watches the reads of the configuration stream, whose reader stops quietly at the end of the
// bytes: a stream cut short shows as a short read, or as an end without its closing tag 0 (one
// byte read as 0 last).
class TStreamEndCheck : public TStream {
public:
    explicit TStreamEndCheck(TStream& inner) : Inner(inner) {}

    size_t Read(void* buffer, size_t count) override
    {
        const size_t got = Inner.Read(buffer, count);
        Short = Short || got < count;
        EndTagLast = count == 1 && got == 1 && *static_cast<const uint8_t*>(buffer) == 0;
        return got;
    }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return Inner.Seek(offset, origin); }
    int64_t Size() override { return Inner.Size(); }

    bool Complete() const { return !Short && EndTagLast; }

private:
    TStream& Inner;
    bool Short = false;
    bool EndTagLast = false;
};

}  // namespace

void LoadConfigurationStream(TStream& stream, TController& controller, TStreamEnd end)
{
    if (end == TStreamEnd::MustBeWhole) {
        TStreamEndCheck config(stream);
        controller.LoadFromStream(config);
        if (!config.Complete())
            throw Exception("Invalid stream format");
    } else {
        controller.LoadFromStream(stream);
    }
    controller.MarkConfigValid();
}

void ReadLogFile(TStream& stream, TLogFileHeader& header, TDataLogStore& store, TController& controller)
{
    header = TLogFileHeader{};
    ReadHeader(stream, header);
    store.LoadFromStream(stream);
    // The stream ends at its tag 0, or, in a file cut inside it, at the end of the file: its
    // reader then stops there (a skip may even leave the position past the end), and nothing
    // remains to be read as notes or trailer.
    LoadConfigurationStream(stream, controller, TStreamEnd::MayBeCut);
    if (stream.Remaining() > 0)
        store.LoadNotes(stream);
    ReadTrailer(stream, header);
}

void WriteLogFile(TStream& stream, const TLogFileContent& content, const TDataLogStore& store, TController& controller)
{
    TVideoSyncs syncs = content.VideoSyncs;
    syncs.resize(static_cast<size_t>(store.RunCount()));
    stream.WriteLE<uint16_t>(kSavedVersion);
    WriteLayout(stream, content.ChartLayout);
    WriteLayout(stream, content.PanelLayout);
    WriteString(stream, content.VideoName);
    WriteCount(stream, syncs.size());
    for (const TVideoSync& sync : syncs) {
        stream.WriteLE<uint8_t>(sync.Synced);
        stream.WriteLE<uint8_t>(sync.Spare);
        stream.WriteLE<double>(sync.Offset);
        stream.WriteLE<double>(sync.GraphTime);
    }
    store.SaveToStream(stream);
    controller.SaveToStream(stream);
    store.SaveNotes(stream);
    if (content.RunVideos)
        WriteVideoList(stream, *content.RunVideos);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ext;
    return path.substr(0, dot) + ext;
}

void MakeBackupOnce(const std::string& path)
{
    const std::string backup = ChangeFileExt(path, ".zktbak");
    // A hard link keeps the present content under the backup name and fails when that name
    // exists, so an older backup is never replaced.
    if (::link(path.c_str(), backup.c_str()) == 0 || errno == EEXIST || errno == ENOENT)
        return;
    CopyToNewFile(path, backup);
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int error = AtomicWriteFile(path, bytes);
    switch (error) {
    case 0: return;
    // The folder or the name refuses a new file: the file cannot be created at all.
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP: throw EFOpenError("Cannot create file \"" + path + "\". " + std::strerror(error));
    default: throw EWriteError();
    }
}

void AddToHistory(std::vector<std::string>& history, const std::string& path)
{
    const auto found = std::find(history.begin(), history.end(), path);
    if (found != history.end())
        history.erase(found);
    history.insert(history.begin(), path);
    if (history.size() > kHistorySize)
        history.resize(kHistorySize);
}

}  // namespace zkt
