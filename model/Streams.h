#pragma once
// Byte streams over memory and files with little-endian typed access. Read may come back short
// (the "plain read" that some readers rely on); ReadBuffer and the typed reads must be exact.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "SysUtils.h"

namespace zkt {

enum class TSeekOrigin { Begin, Current, End };

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes; returns how many were read (fewer at the end of the stream).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual size_t Write(const void* buffer, size_t count) = 0;
    // Moves the position and returns the new one; a position past the end is allowed.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Begin); }
    // Bytes from the position to the end; 0 when the position is past the end.
    int64_t Remaining();

    void ReadBuffer(void* buffer, size_t count);         // EReadError when short
    void WriteBuffer(const void* buffer, size_t count);  // EWriteError when short

    // Exact little-endian read of an arithmetic value.
    template <typename T>
    T ReadLE()
    {
        T value{};
        ReadBuffer(&value, sizeof value);
        return FromLittleEndian(value);
    }

    // Plain little-endian read over an existing value: at the end of the stream the bytes not
    // given keep their previous content. Returns the number of bytes read.
    template <typename T>
    size_t ReadPlainLE(T& value)
    {
        T le = FromLittleEndian(value);
        const size_t got = Read(&le, sizeof le);
        value = FromLittleEndian(le);
        return got;
    }

    template <typename T>
    void WriteLE(T value)
    {
        value = FromLittleEndian(value);
        WriteBuffer(&value, sizeof value);
    }

    // Byte swap on big-endian hosts (its own inverse), for arithmetic types.
    template <typename T>
    static T FromLittleEndian(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
            unsigned char bytes[sizeof(T)];
            std::memcpy(bytes, &value, sizeof(T));
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
            std::memcpy(&value, bytes, sizeof(T));
        }
        return value;
    }
};

// A growable stream in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    TMemoryStream(const void* bytes, size_t count)
        : data_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count)
    {
    }

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }

    void SetSize(size_t size) { data_.resize(size); }
    void Clear();
    const uint8_t* Memory() const { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// A read-only stream over bytes owned by someone else (a message that lives only for a call).
class TBytesView : public TStream {
public:
    explicit TBytesView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

private:
    std::span<const uint8_t> bytes_;
    int64_t position_ = 0;
};

// A stream over a file. Open failures raise EFOpenError with the file name and the reason.
class TFileStream : public TStream {
public:
    enum class Mode { OpenRead, Create };
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    // Pushes buffered bytes to the operating system and to the disk; EWriteError on failure.
    void Flush();

private:
    std::FILE* file_ = nullptr;
};

}  // namespace zkt
