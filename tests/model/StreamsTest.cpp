/*
 * Tests the stream classes. Typed values are written and read little-endian. An exact read throws
 * EReadError when the data runs out, while a plain read returns the count it got. A memory stream
 * grows when written past its end and clamps a seek before its start. A file stream refuses a
 * missing file or a folder with EFOpenError.
 */
#include "Streams.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace zkt {
namespace {

TEST(Streams, TypedValuesAreLittleEndian)
{
    TMemoryStream s;
    s.WriteLE<uint16_t>(0x1234);
    // 0x9A73 takes four bytes, so its upper two bytes are zero in the expected data.
    s.WriteLE<uint32_t>(0x9A73);
    s.WriteLE<float>(1.0f);
    s.WriteLE<double>(-2.0);
    EXPECT_EQ(s.Bytes(),
              (std::vector<uint8_t>{0x34, 0x12, 0x73, 0x9A, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadLE<uint16_t>(), 0x1234);
    EXPECT_EQ(s.ReadLE<uint32_t>(), 0x9A73u);
    EXPECT_EQ(s.ReadLE<float>(), 1.0f);
    EXPECT_EQ(s.ReadLE<double>(), -2.0);
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(Streams, ExactReadFailsAtTheEndWhilePlainReadKeepsWhatItHad)
{
    const uint8_t bytes[] = {0x11, 0x22, 0x33};
    TBytesView view(bytes);
    view.SetPosition(1);
    uint32_t value = 0xAABBCCDD;
    // From position 1 only two bytes remain, so ReadPlainLE returns 2 and overwrites only the low
    // two bytes of value.
    EXPECT_EQ(view.ReadPlainLE(value), 2u);
    EXPECT_EQ(value, 0xAABB3322u);  // the bytes not given keep their previous content

    view.SetPosition(1);
    // A zero-length read returns 0 even when handed a null buffer.
    EXPECT_EQ(view.Read(std::vector<uint8_t>().data(), 0), 0u);  // the null buffer of an empty vector
    // Two bytes remain, fewer than four, so the exact read throws.
    EXPECT_THROW(view.ReadLE<uint32_t>(), EReadError);
    view.SetPosition(10);  // past the end is allowed; nothing is there
    EXPECT_EQ(view.Remaining(), 0);
    EXPECT_EQ(view.Read(&value, 4), 0u);
    EXPECT_EQ(view.Write(bytes, 1), 0u);
}

TEST(Streams, MemoryStreamWritesOverAndPastItsEnd)
{
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    // From 4 before the end, XYZ1 overwrites cdef and the 2 is appended, growing the stream to 7
    // bytes.
    s.Seek(-4, TSeekOrigin::End);
    s.WriteBuffer("XYZ12", 5);
    EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().end()), "abXYZ12");
    // A seek before the start is clamped to position 0 rather than rejected.
    s.Seek(-100, TSeekOrigin::Current);
    EXPECT_EQ(s.Position(), 0);
}

TEST(Streams, FileStreamReadsBackWhatItWrote)
{
    test::TempDir dir;
    {
        TFileStream out(dir.File("f.bin"), TFileStream::Mode::Create);
        out.WriteLE<uint32_t>(7);
        out.Flush();
        EXPECT_EQ(out.Size(), 4);
    }
    TFileStream in(dir.File("f.bin"), TFileStream::Mode::OpenRead);
    EXPECT_EQ(in.ReadLE<uint32_t>(), 7u);
    // The four-byte file is fully read, so even a single further byte throws.
    EXPECT_THROW(in.ReadLE<uint8_t>(), EReadError);
    EXPECT_THROW(TFileStream(dir.File("missing"), TFileStream::Mode::OpenRead), EFOpenError);
    // A folder opens for reading on this system, but is no file: refused as one that cannot be opened.
    try {
        TFileStream folder(dir.Path(), TFileStream::Mode::OpenRead);
        ADD_FAILURE() << "a folder was opened";
    } catch (const EFOpenError& e) {
        // The message quotes the path and then appends the system's error text.
        EXPECT_EQ(e.what(), "Cannot open file \"" + dir.Path() + "\". Is a directory");
    }
}

}  // namespace
}  // namespace zkt
