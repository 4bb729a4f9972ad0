// The number format of the player's dialogue and the media property list.
#include <QTableWidget>

#include <gtest/gtest.h>

#include "DecimalComma.h"
#include "MediaProps.h"
#include "propfrm.h"

namespace zkt {
namespace {

using test::DecimalComma;

TEST_F(DecimalComma, FormatNumberWritesSignAndTwoDecimalsWithPoint)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.5, "+1.50"},   {-0.05, "-0.05"},       {0, "+0.00"},      {12, "+12.00"},
        {0.33, "+0.33"},  {3, "+3.00"},           {-0.004, "-0.00"}, {0.125, "+0.12"},  // half to even
        {0.135, "+0.14"}, {1234.567, "+1234.57"},
    };
    // -0.004 rounds to zero yet keeps its "-"; 0.125 is an exact tie and goes to the even +0.12,
    // and 0.135 gives +0.14, also the even neighbour; every case carries a sign and exactly two
    // decimals despite the comma locales set by the fixture.
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(u'.', c.value).toStdString(), c.text) << c.value;
    // Only the separator argument decides the decimal mark: a comma gives "+1,50".
    EXPECT_EQ(FormatNumber(u',', 1.5).toStdString(), "+1,50");
}

TEST_F(DecimalComma, ParseNumberReadsPointWhateverTheLocale)
{
    // The cases accept blanks and a trailing \r around the number and a leading '+', and reject
    // empty or blank text, trailing letters, a comma under a point separator, inf, nan and a
    // doubled sign.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12.3", true, 12.3},    {" 1.000000\r", true, 1.0}, {"+3.00", true, 3.0}, {"-0.05", true, -0.05},
        {"95.256", true, 95.26}, {"7", true, 7.0},           {"1,5", false, 0},    {"", false, 0},
        {"  \r", false, 0},      {"abc", false, 0},          {"1.5x", false, 0},   {"inf", false, 0},
        {"nan", false, 0},       {"+-1", false, 0},
    };
    for (const auto& c : cases) {
        // The value starts at -99 so a rejected text is seen to leave the output untouched.
        double value = -99;
        EXPECT_EQ(ParseNumber(c.text, u'.', value), c.ok) << c.text;
        // "95.256" is expected to read as 95.26, so the parsed value is rounded to two decimals.
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -99) << c.text;
    }
    double value = 0;
    // With ',' as separator the roles swap: "1,5" reads as 1.5 and "1.5" is rejected.
    EXPECT_TRUE(ParseNumber("1,5", u',', value));
    EXPECT_DOUBLE_EQ(value, 1.5);
    EXPECT_FALSE(ParseNumber("1.5", u',', value));
}

TEST(QuoteIfSpaces, QuotesOnlyTextWithBlanks)
{
    // Quoting depends only on a blank in the text.
    EXPECT_EQ(QuoteIfSpaces("/opt/my player/mplayer").toStdString(), "\"/opt/my player/mplayer\"");
    EXPECT_EQ(QuoteIfSpaces("/tmp/clip.avi").toStdString(), "/tmp/clip.avi");
}

// Records what the list reports.
// Changes outlives List, whose destructor still reports.
struct PropEvents {
    std::vector<int> Changes;
    TMediaPropList List;
    PropEvents()
    {
        // Records each reported index; -1 stands for the list being emptied, as the Clear case
        // shows.
        List.OnChange = [this](TMediaPropList&, int Index) { Changes.push_back(Index); };
    }
};

TEST(TMediaPropList, IdentificationLinesAddAndChangeProperties)
{
    PropEvents p;
    EXPECT_TRUE(p.List.ParseLine("ID_LENGTH=95.25"));
    EXPECT_TRUE(p.List.ParseLine("ID_VIDEO_FORMAT=FMP4\r"));
    EXPECT_TRUE(p.List.ParseLine("ID_LENGTH=95.25"));  // the same value again: no change
    EXPECT_TRUE(p.List.ParseLine("  ID_LENGTH = 96.00 "));
    // ID_LENGTH adds index 0, ID_VIDEO_FORMAT index 1, the repeat with the same value reports
    // nothing and 96.00 reports index 0 again; the "ID_" prefix is dropped and blanks and a
    // trailing \r are trimmed from name and value.
    EXPECT_EQ(p.Changes, (std::vector<int>{0, 1, 0}));
    ASSERT_EQ(p.List.Count(), 2);
    EXPECT_EQ(p.List.ValueByName("LENGTH").toStdString(), "96.00");
    EXPECT_EQ(p.List.Values(1).toStdString(), "FMP4");
    // IndexOf trims its argument too but matches case-sensitively, and a blank name finds nothing.
    EXPECT_EQ(p.List.IndexOf(" VIDEO_FORMAT "), 1);
    EXPECT_EQ(p.List.IndexOf("video_format"), -1);  // letter case counts
    EXPECT_EQ(p.List.IndexOf("  "), -1);
}

TEST(TMediaPropList, LinesThatAreNotPropertiesAddNothing)
{
    PropEvents p;
    // Rejected: an empty or blank value, an empty name after "ID_", a lower-case prefix, no '=', a
    // name not starting with "ID_", an answer line, plain output and an empty line.
    for (const char* line : {"ID_LENGTH=", "ID_LENGTH=  ", "ID_=5", "id_length=3", "ID_X", "IDLE=1",
                             "ANS_FRAMEDROPPING=3", "Starting playback...", ""})
        EXPECT_FALSE(p.List.ParseLine(line)) << line;
    EXPECT_EQ(p.List.Count(), 0);
    EXPECT_TRUE(p.Changes.empty());
}

TEST(TMediaPropList, VideoOutputLineGivesTheShownSize)
{
    const struct {
        const char* line;
        int width, height;  // 0: not taken
    } cases[] = {
        {"VO: [null] 160x120 => 160x120 Planar YV12 ", 160, 120},
        {"VO: [xv] 320x240 => 640x480 Planar YV12  [zoom]", 640, 480},
        {"VO: [x11] 320x240 => 8x480 BGRA ", 0, 0},     // below 16
        {"VO: [x11] 320x240 => 640x4096 BGRA ", 0, 0},  // above 4095
        {"VO: [x11] 320x240 => 640x480", 0, 0},         // nothing after the size
        {"VO: [x11] 320x240 640x480 BGRA", 0, 0},       // no arrow
        {" VO: [x11] 320x240 => 640x480 BGRA", 0, 0},   // not at the start
        {"VO: [x11] 320x240 => 640by480 BGRA", 0, 0},
    };
    // The size taken is the one after "=>", only when the line starts with "VO:", has text after
    // the size and uses 'x'; a width of 8 or a height of 4096 is refused, and then the line is no
    // property at all.
    for (const auto& c : cases) {
        // A fresh list per case, so a size left from an earlier line cannot satisfy a later check.
        PropEvents p;
        EXPECT_EQ(p.List.ParseLine(c.line), c.width != 0) << c.line;
        // An absent name gives text that toInt reads as 0, which is why 0 in the table means not
        // taken.
        EXPECT_EQ(p.List.ValueByName("VIDEONATIVE_WIDTH").toInt(), c.width) << c.line;
        EXPECT_EQ(p.List.ValueByName("VIDEONATIVE_HEIGHT").toInt(), c.height) << c.line;
    }
}

TEST(TMediaPropList, ClearReportsOnlyWhenItHeldSomething)
{
    PropEvents p;
    p.List.Clear();
    EXPECT_TRUE(p.Changes.empty());
    // Clear on an empty list reports nothing; after one SetValue at index 0 it reports -1 once.
    p.List.SetValue("LENGTH", "3.00");
    p.List.Clear();
    EXPECT_EQ(p.Changes, (std::vector<int>{0, -1}));
    EXPECT_EQ(p.List.Count(), 0);
}

TEST(TfrmProp, ListsThePropertiesInReportedOrder)
{
    TfrmProp form;
    TMediaPropList list;
    list.SetValue("VIDEO_WIDTH", "160");
    list.SetValue("LENGTH", "3.00");
    // Setting VIDEO_WIDTH again replaces its value in place, so it stays in the first row, now
    // with 320.
    list.SetValue("VIDEO_WIDTH", "320");
    form.UpdateList(&list);
    const auto* view = form.findChild<QTableWidget*>("lstv");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->rowCount(), 2);
    EXPECT_EQ(view->item(0, 0)->text().toStdString(), "VIDEO_WIDTH");
    EXPECT_EQ(view->item(0, 1)->text().toStdString(), "320");
    EXPECT_EQ(view->item(1, 0)->text().toStdString(), "LENGTH");
    // A null list empties the table.
    form.UpdateList(nullptr);
    EXPECT_EQ(view->rowCount(), 0);
}

}  // namespace
}  // namespace zkt
