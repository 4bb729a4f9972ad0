// The Intel HEX reader: records written out by hand (checksums worked out by hand; some are
// wrong on purpose), and files made by objcopy and srec_cat from a binary made here.

#include "HexParser.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "HexFiles.h"

namespace zkt::test {
namespace {

std::optional<uint16_t> UnitAt(const Tp33CodeRows& rows, int64_t address)
{
    for (const TCodeRow& row : rows.Rows())
        if (row[0] == address / 128)
            return row[static_cast<size_t>(1 + address % 128)];
    return std::nullopt;
}

std::vector<int> RowNumbers(const Tp33CodeRows& rows)
{
    std::vector<int> numbers;
    for (const TCodeRow& row : rows.Rows())
        numbers.push_back(row[0]);
    return numbers;
}

struct ReaderCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int> rows;              // row numbers, in order
    std::map<int64_t, uint16_t> units;  // unit address -> value
    std::string error;                  // the EFormatError text; empty: none
};

// clang-format off
const ReaderCase kReaderCases[] = {
    {"FirstLineEmpty", {"", ":02000000ABCD86"}, {}, {}, ""},
    {"DataLowByteFirst", {":02000000ABCD86"}, {0}, {{0, 0xCDAB}}, ""},
    {"LowerCaseDigits", {":02000000abcd86"}, {0}, {{0, 0xCDAB}}, ""},
    {"ChecksumNotRead", {":02000000ABCD00"}, {0}, {{0, 0xCDAB}}, ""},
    {"EndOfFileEndsReading", {":02000000ABCD86", ":00000001FF", ":02000200AABB97", "not a record"}, {0},
     {{0, 0xCDAB}, {1, 0x00FF}}, ""},
    {"EmptyLineEndsReading", {":02000000ABCD86", "", "not a record"}, {0}, {{0, 0xCDAB}}, ""},
    // An untouched even unit reads 0xFFFF, an odd one 0x00FF: the erased word.
    {"ErasedPattern", {":0400000001020304F2"}, {0}, {{0, 0x0201}, {1, 0x0403}, {2, 0xFFFF}, {3, 0x00FF}, {127, 0x00FF}},
     ""},
    {"LaterValueReplaces", {":0400000001020304F2", ":02000200AABB97"}, {0}, {{0, 0x0201}, {1, 0xBBAA}}, ""},
    {"OddByteAddressRoundsDown", {":02000300AABB96"}, {0}, {{1, 0xBBAA}}, ""},
    {"RowsInOrderFirstTouched", {":02020000AABB97", ":02000000ABCD86", ":02020000AABB97"}, {2, 0},
     {{0x100, 0xBBAA}, {0, 0xCDAB}}, ""},
    {"ExtendedLinearAddressOne", {":020000040001F9", ":02000000ABCD86"}, {256}, {{0x8000, 0xCDAB}}, ""},
    // The last unit that has a row: row 0xFFFF, unit 0x7FFFFF.
    {"HighestRow", {":0200000400FFFB", ":02FFFE001234BB"}, {0xFFFF}, {{0x7FFFFF, 0x3412}}, ""},
    // Configuration words at byte address 0x1F80000 lie beyond the rows: skipped, not folded
    // onto a low row.
    {"ConfigurationWordsSkipped", {":0200000401F801", ":04000000AABBCCDDEE", ":020000040000FA", ":02000000ABCD86"},
     {0}, {{0, 0xCDAB}, {1, 0x00FF}}, ""},
    {"OddByteCount", {":02000000ABCD86", ":03000000010203F7"}, {}, {}, "Line 1: odd byte count 3"},
    {"SegmentAddressRecord", {":020000021000EC"}, {}, {}, "Line 0: record type 2 is not supported"},
    {"StartSegmentRecord", {":0400000300000000F9"}, {}, {}, "Line 0: record type 3 is not supported"},
    {"StartLinearRecord", {":0400000500000000F7"}, {}, {}, "Line 0: record type 5 is not supported"},
    {"ExtendedAddressWithoutAddress", {":00000004FC"}, {}, {}, "Line 0: extended address record without an address"},
    {"TooShort", {":02000000ABCD86", ":0000000"}, {}, {}, "Line 1: shorter than a record"},
    {"NoColon", {"X02000000ABCD86"}, {}, {}, "Line 0: does not start with ':'"},
    {"LengthNotByteCount", {":04000000ABCD84"}, {}, {}, "Line 0: length does not match its byte count 4"},
    {"NotHexadecimal", {":02000000ABCD86", ":02000000ABXD86"}, {}, {}, "Line 1: '$ABXD' is not a valid integer value"},
};
// clang-format on

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class HexReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(HexReader, ReadsRowsOrNamesTheLine)
{
    const ReaderCase& c = GetParam();
    Tp33CodeRows rows;
    if (c.error.empty()) {
        ASSERT_NO_THROW(rows.LoadFromStrings(c.lines));
        EXPECT_EQ(RowNumbers(rows), c.rows);
        for (const auto& [address, value] : c.units)
            EXPECT_EQ(UnitAt(rows, address), value) << "unit " << address;
        EXPECT_EQ(rows.Erased(), std::vector<bool>(rows.Rows().size(), false));
    } else {
        try {
            rows.LoadFromStrings(c.lines);
            ADD_FAILURE() << "no error";
        } catch (const EFormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HexReader, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(HexReader, SplitsLinesAtCrLfOrCrLf)
{
    const std::vector<std::string> expected = {"a", "b", "", "c"};
    EXPECT_EQ(SplitLines("a\r\nb\n\rc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(SplitLines("a\rb\n\nc\r\n"), expected);
    EXPECT_EQ(SplitLines("a\nb\r\rc"), expected);
    EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
    EXPECT_EQ(SplitLines("\n"), std::vector<std::string>{""});
}

// Every unit of the image, and nothing else, from a file made by a standard tool.
void ExpectImage(const Tp33CodeRows& rows, const std::string& image, int64_t firstUnit)
{
    const auto units = static_cast<int64_t>(image.size() / 2);
    ASSERT_EQ(rows.RowCount(), (units + 127) / 128);
    EXPECT_EQ(rows.Rows().front()[0], firstUnit / 128);
    for (int64_t k = 0; k < units; ++k)
        ASSERT_EQ(UnitAt(rows, firstUnit + k), UnitOf(image, static_cast<size_t>(2 * k))) << "unit " << firstUnit + k;
}

TEST(HexReader, ReadsFilesOfTheStandardTools)
{
    TempDir dir;
    const std::string small = FirmwareImage(8000, 1);  // 32000 bytes: below 64 KiB
    Tp33CodeRows byObjcopy;
    byObjcopy.LoadFromStrings(SplitLines(HexByObjcopy(dir, small)));
    ExpectImage(byObjcopy, small, 0);

    // 128 KiB at byte address 0x20000: extended linear address records throughout.
    const std::string large = FirmwareImage(32768, 2);
    Tp33CodeRows bySrecCat;
    bySrecCat.LoadFromStrings(SplitLines(HexBySrecCat(dir, large, 0x20000)));
    ExpectImage(bySrecCat, large, 0x10000);
}

TEST(HexReader, RefusesSegmentRecordsOfObjcopyPast64KiB)
{
    TempDir dir;
    // objcopy continues past 64 KiB with a segment address record after 4096 data lines.
    const std::vector<std::string> lines = SplitLines(HexByObjcopy(dir, FirmwareImage(20000, 3)));
    Tp33CodeRows rows;
    EXPECT_THROW(
        {
            try {
                rows.LoadFromStrings(lines);
            } catch (const EFormatError& e) {
                EXPECT_STREQ(e.what(), "Line 4096: record type 2 is not supported");
                throw;
            }
        },
        EFormatError);
    EXPECT_EQ(rows.LineIndex(), 4096);
}

}  // namespace
}  // namespace zkt::test
