/*
 * Tests the conversion of a run note between its fields and an INI-style text with a [Notes]
 * section and an [Other] section of numbered memo lines. It also tests the helper that splits memo
 * text into lines. The round trip shows that the two directions differ: composing keeps memo lines
 * as typed, while parsing trims them.
 */
#include "RunNoteText.h"

#include <gtest/gtest.h>

namespace zkt {
namespace {

TEST(RunNoteText, ComposeTable)
{
    // Composing drops fields that are blank after trimming and omits a section that has nothing in
    // it. Memo lines are written as given, blank ones included. Each section ends with an empty
    // line.
    const struct {
        const char* name;
        TRunNote note;
        const char* text;
    } cases[] = {
        {"nothing", {}, ""},
        {"track only", {"", " ", "  muddy, roots  ", {}}, "[Notes]\r\nTrack=muddy, roots\r\n\r\n"},
        {"track and other lines",
         {"", "", "dry", {"  tyre 1.8 bar", "", "x=y"}},
         "[Notes]\r\nTrack=dry\r\n\r\n[Other]\r\nLine0=  tyre 1.8 bar\r\nLine1=\r\nLine2=x=y\r\n\r\n"},
        {"all fields",
         {"120 psi", "180 psi", "Bike park", {"second lap"}},
         "[Notes]\r\nFront=120 psi\r\nRear=180 psi\r\nTrack=Bike park\r\n\r\n[Other]\r\nLine0=second lap\r\n\r\n"},
        {"other only", {"", "", "", {""}}, "[Other]\r\nLine0=\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeRunNote(c.note), c.text) << c.name;
}

TEST(RunNoteText, ParseTable)
{
    // When parsing, section and key names ignore case and surrounding blanks, and ';' lines are
    // comments. For a repeated key the first value wins. Lines outside the two sections are
    // skipped. In [Other], each line becomes a memo line in its order, and a line without '='
    // gives an empty one.
    const struct {
        const char* name;
        const char* text;
        TRunNote note;
    } cases[] = {
        {"empty", "", {}},
        // Memo lines come back trimmed, whatever their keys are called, in their order.
        {"composed text",
         "[Notes]\r\nTrack=dry\r\n\r\n[Other]\r\nLine0=  tyre 1.8 bar\r\nLine1=\r\nLine2=x=y\r\n\r\n",
         {"", "", "dry", {"tyre 1.8 bar", "", "x=y"}}},
        {"names without case, blanks around keys, comments and stray lines",
         "stray=1\n[notes]\n ; comment\n front = 120 psi \nREAR=180\nFront=ignored\n"
         "[Other]\nB=2\nA=1\nno equals\n[More]\nTrack=x\n",
         {"120 psi", "180", "", {"2", "1", ""}}},
        {"a lone carriage return ends a line too", "[Notes]\rTrack=a\r\n", {"", "", "a", {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRunNote(c.text), c.note) << c.name;
}

TEST(RunNoteText, ComposedNotesReadBackTrimmed)
{
    const TRunNote note{" a ", "b", "c", {"  first", "second  ", ""}};
    // The round trip trims the memo lines that composing had kept, so the result differs from the
    // input.
    const TRunNote back = ParseRunNote(ComposeRunNote(note));
    EXPECT_EQ(back, (TRunNote{"a", "b", "c", {"first", "second", ""}}));
}

TEST(TextLines, EmptyTextHasNoLinesAndAFinalBreakStartsNone)
{
    // A lone newline yields one empty line, and a final break never starts another line.
    EXPECT_EQ(TextLines(""), std::vector<std::string>{});
    EXPECT_EQ(TextLines("a"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(TextLines("a\n"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(TextLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(TextLines("\n"), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace zkt
