/*
 * Three streams: a growable byte vector, a read-only view over borrowed bytes, and a stdio file.
 * The two memory streams share NewPosition, which clamps positions at zero, and CopyOut, which
 * copies only the bytes that exist. Together these let a position lie past the end, where reads
 * return nothing. The file stream raises EFOpenError when opening fails and EWriteError when
 * flushing fails.
 */
#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "SystemCalls.h"

namespace zkt {

int64_t TStream::Remaining()
{
    // A position past the end, such as 12 in a 10-byte stream, gives 0 rather than -2.
    const int64_t position = Position();
    return std::max<int64_t>(0, Size() - position);
}

void TStream::ReadBuffer(void* buffer, size_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, size_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError();
}

namespace {

int64_t NewPosition(int64_t current, int64_t size, int64_t offset, TSeekOrigin origin)
{
    // Only negative results are clamped: position 5 with offset -8 from Current gives 0, while a
    // position past the end is kept.
    const int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? current : size;
    return std::max<int64_t>(0, base + offset);
}

size_t CopyOut(std::span<const uint8_t> bytes, int64_t& position, void* buffer, size_t count)
{
    // memcpy must not see the null buffer of an empty vector, even for no bytes.
    if (count == 0 || position >= static_cast<int64_t>(bytes.size()))
        return 0;
    // position is non-negative and below the size here, so the subtraction cannot wrap.
    const size_t n = std::min(count, bytes.size() - static_cast<size_t>(position));
    std::memcpy(buffer, bytes.data() + position, n);
    position += static_cast<int64_t>(n);
    return n;
}

}  // namespace

size_t TMemoryStream::Read(void* buffer, size_t count) { return CopyOut(data_, position_, buffer, count); }

size_t TMemoryStream::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return 0;
    // Writing past the end grows the vector and zero-fills the gap: writing 3 bytes at position 10
    // of a 4-byte stream leaves 13 bytes, with bytes 4 to 9 zero.
    const size_t end = static_cast<size_t>(position_) + count;
    if (end > data_.size())
        data_.resize(end);
    std::memcpy(data_.data() + position_, buffer, count);
    position_ = static_cast<int64_t>(end);
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    position_ = NewPosition(position_, Size(), offset, origin);
    return position_;
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

size_t TBytesView::Read(void* buffer, size_t count) { return CopyOut(bytes_, position_, buffer, count); }

int64_t TBytesView::Seek(int64_t offset, TSeekOrigin origin)
{
    position_ = NewPosition(position_, Size(), offset, origin);
    return position_;
}

TFileStream::TFileStream(const std::string& fileName, Mode mode)
    : file_(std::fopen(fileName.c_str(), mode == Mode::OpenRead ? "rb" : "w+b"))
{
    if (!file_)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    // A folder opens for reading here, but its reads fail and its size means nothing.
    std::error_code error;
    if (std::filesystem::is_directory(fileName, error)) {
        std::fclose(file_);
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(EISDIR));
    }
}

TFileStream::~TFileStream() { std::fclose(file_); }

size_t TFileStream::Read(void* buffer, size_t count) { return std::fread(buffer, 1, count, file_); }

size_t TFileStream::Write(const void* buffer, size_t count) { return std::fwrite(buffer, 1, count, file_); }

// std::fseek and std::ftell take a long, which reaches every file offset only where it has 64 bits.
static_assert(sizeof(long) >= sizeof(int64_t));

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    // A zero move from Current, which is what Position() asks for, skips fseek and only calls
    // ftell.
    if (origin != TSeekOrigin::Current || offset != 0) {
        const int whence = origin == TSeekOrigin::Begin     ? SEEK_SET
                           : origin == TSeekOrigin::Current ? SEEK_CUR
                                                            : SEEK_END;
        if (std::fseek(file_, offset, whence) != 0)
            throw Exception(std::string("Seek error: ") + std::strerror(errno));
    }
    return std::ftell(file_);
}

int64_t TFileStream::Size()
{
    // Size seeks to the end and back to where it was, so the caller's position is unchanged; seek
    // failures here are not reported.
    const int64_t position = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const int64_t size = std::ftell(file_);
    std::fseek(file_, position, SEEK_SET);
    return size;
}

void TFileStream::Flush()
{
    if (!FlushToDisk(file_))
        throw EWriteError();
}

}  // namespace zkt
