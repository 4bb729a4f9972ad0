/*
 * Checks the tab-delimited export of logged samples. ExportText turns a table of times and channel
 * columns into a title line, a quoted header and one CRLF-ended row per sample, and ExportNumber
 * formats each value. The fixture builds the table from its X, Travel and Whole vectors over an
 * inclusive sample range, and ReadDelimited parses the text back to check the quoting.
 * WriteExportFile and ExportRangeTexts are checked on their own, the latter against the log that
 * FillFormsStore builds.
 */
#include "ExportText.h"

#include <gtest/gtest.h>

#include "DelimitedText.h"
#include "FormsLog.h"
#include "SysUtils.h"
#include "TempDir.h"

namespace zkt {
namespace {

using test::ReadDelimited;

class ExportTextTest : public ::testing::Test {
protected:
    // DecimalSeparator is global state that the comma test changes. Resetting it after every test
    // keeps the other tests' golden text on '.'.
    void TearDown() override { DecimalSeparator = '.'; }

    // Front travel in cm, one decimal; a whole-number channel whose caption holds a tab and a quote.
    TExportTable Table(int32_t first, int32_t last) const
    {
        // first and last are inclusive sample indices: Table(0, 4) writes all five rows, and
        // Table(3, 2) writes none.
        return {"Session 1/1, run 2/3, 5 data samples",
                X,
                {{"Front travel (cm)", Travel, 1}, {"Odd\t\"name\"", Whole, 0}},
                first,
                last};
    }

    // 12345.6785 has nine significant digits, so it shows the rounding to seven; 0.0005 rounds up
    // to 0.001 at three decimals.
    std::vector<double> X = {0, 0.002, 12.34, 12345.6785, 0.0005};
    // 1e8 has nine whole digits and so takes the exponent form; -0.04 becomes 0.0 without a minus.
    std::vector<float> Travel = {3.5f, -0.04f, 12.25f, 1e8f, -7.96f};
    // 2.5 and -2.5 check that halves go away from zero (3 and -3); 0.49 rounds to 0.
    std::vector<float> Whole = {2.5f, -2.5f, 1234.4f, 0.49f, 7};
};

// The golden text was written out by hand: 7 significant digits (12345.6785 -> 12345.680),
// halves away from zero (12.25 -> 12.3, 2.5 -> 3), no minus on a value that rounds to zero,
// the exponent form beyond seven whole digits.
TEST_F(ExportTextTest, GoldenTextWithPrecisionSevenAndQuoting)
{
    const std::string golden =
        "Session 1/1, run 2/3, 5 data samples\r\n"
        "\"Time (sec)\"\t\"Front travel (cm)\"\t\"Odd\t\"\"name\"\"\"\r\n"
        "0.000\t3.5\t3\r\n"
        "0.002\t0.0\t-3\r\n"
        "12.340\t12.3\t1234\r\n"
        "12345.680\t1E8\t0\r\n"
        "0.001\t-8.0\t7\r\n";
    EXPECT_EQ(ExportText(Table(0, 4)), golden);

    // Parsing the golden text back shows that the tab and the doubled quotes inside the quoted
    // caption still make one field.
    const auto rows = ReadDelimited(golden);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Session 1/1, run 2/3, 5 data samples"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Time (sec)", "Front travel (cm)", "Odd\t\"name\""}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"12.340", "12.3", "1234"}));
}

TEST_F(ExportTextTest, DecimalCommaKeepsTabsAndNeedsNoQuotes)
{
    DecimalSeparator = ',';
    const auto rows = ReadDelimited(ExportText(Table(2, 3)));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], (std::vector<std::string>{"12,340", "12,3", "1234"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"12345,680", "1E8", "0"}));
    // With tabs between the fields, a comma inside a number needs no quotes.
    EXPECT_EQ(ExportText(Table(2, 2)).find("\"12"), std::string::npos);
    // The exponent form takes the separator too.
    EXPECT_EQ(ExportNumber(12345678, 2), "1,234568E7");
    EXPECT_EQ(ExportNumber(-98765432.1, 0), "-9,876543E7");
}

TEST_F(ExportTextTest, RangesWriteOnlyTheirSamplesAndAnEmptyRangeOnlyTheHeader)
{
    const auto part = ReadDelimited(ExportText(Table(1, 2)));
    ASSERT_EQ(part.size(), 4u);
    EXPECT_EQ(part[2][0], "0.002");
    EXPECT_EQ(part[3][0], "12.340");
    EXPECT_EQ(ReadDelimited(ExportText(Table(3, 2))).size(), 2u);
    const std::vector<double> none;
    TExportTable empty{"Session 1/1, run 1/1, 0 data samples", none, {}, 0, -1};
    EXPECT_EQ(ExportText(empty), "Session 1/1, run 1/1, 0 data samples\r\n\"Time (sec)\"\r\n");
}

TEST(ExportNumber, RoundsToSevenDigitsThenToTheDecimals)
{
    // Worked cases: 9999999.6 rounds to 10000000 at seven digits, which has eight whole digits,
    // hence 1E7. 123.456789 rounds to 123.4568 and is then padded to five decimals. -0.0004 loses
    // its minus once it rounds to zero.
    const struct {
        double value;
        int32_t decimals;
        const char* text;
    } cases[] = {
        {0, 3, "0.000"},
        {-0.0, 0, "0"},
        {0.6, 0, "1"},
        {0.4, 0, "0"},
        {9.99996, 4, "10.0000"},
        {9999999.6, 0, "1E7"},
        {1234567.4, 1, "1234567.0"},
        {-0.0004, 3, "0.000"},
        {-0.0005, 3, "-0.001"},
        {0.125, 2, "0.13"},
        {123.456789, 5, "123.45680"},
        {1e-300, 2, "0.00"},
        {-12345678.9, 2, "-1.234568E7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportNumber(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
}

// Writing goes through a temporary file: the old file stays whole when the folder cannot take
// the new one, and a written file holds exactly the text.
TEST(WriteExportFile, WritesTheTextInOneStep)
{
    test::TempDir dir;
    const std::vector<double> x = {0, 1};
    const std::vector<float> v = {1, 2};
    const TExportTable table{"Session 1/1, run 1/1, 2 data samples", x, {{"Rear travel (%)", v, 0}}, 0, 1};
    const std::string path = dir.File("export.txt");
    test::WriteFileBytes(path, "old contents");
    WriteExportFile(path, table);
    EXPECT_EQ(test::ReadFileBytes(path), ExportText(table));
    EXPECT_THROW(WriteExportFile(dir.File("missing/export.txt"), table), Exception);
}

TEST(ExportRangeTexts, OneRunOrASessionAndTheVisiblePart)
{
    TDataLogStore store;
    test::FillFormsStore(store);
    const int32_t run1 = store.RunFirstSample(1);
    // The part's indices 20 to 119 are inclusive, so it holds 100 samples within one run of 200.
    const TExportRangeTexts run = ExportRangeTexts(store, run1, 200, 20, 119);
    EXPECT_EQ(run.CurrentRun, "Session 1/2, run 2/3, 200 data samples");
    EXPECT_EQ(run.CurrentPart, "0m02s to 0m12s, 100 data samples");

    const int32_t session = store.RunFirstSample(3);
    const int32_t count = store.RunLastSample(5) - session + 1;
    const TExportRangeTexts all = ExportRangeTexts(store, session, count, 250, 590);
    EXPECT_EQ(all.CurrentRun, "Session 2/2, 3 runs, " + std::to_string(count) + " data samples");
    // Part positions count from the session's first sample, and times count from its first tick
    // with the gaps included. Sample 250 lies 50 into the second run, which starts 25 s in (200
    // samples plus a 50-tick gap at 100 ms), so it falls at 30 s. Sample 590 lies 190 into the
    // third run, which starts 50 s in, so it falls at 69 s.
    EXPECT_EQ(all.CurrentPart, "0m30s to 1m09s, 341 data samples");
}

}  // namespace
}  // namespace zkt
