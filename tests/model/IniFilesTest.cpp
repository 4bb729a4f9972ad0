/*
 * Exercises the in-memory ini file. Writes stay in memory and reach disk only on UpdateFile.
 * Section and key lookups ignore case, while the first spelling and the insertion order are kept.
 * Reading tolerates foreign text, falling back to the given default for values it cannot parse. A
 * missing or unreadable file yields no sections rather than an error.
 */
#include "IniFiles.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace zkt {
namespace {

TEST(IniFiles, RoundTripKeepsOrderAndIgnoresCase)
{
    test::TempDir dir;
    const std::string file = dir.File("a.ini");
    {
        TMemIniFile ini(file);
        ini.WriteString("Main", "Port", "USB");
        ini.WriteInteger("Window", "Left", -12);
        // Differs from the first section only in case, so the key is appended to Main instead of
        // starting a new section.
        ini.WriteString("main", "LastFile", "/home/r\xE9mi/a b.ZKTog");  // same section
        ini.WriteBool("Window", "Max", true);
        ini.WriteFloat("Config", "MinSpeed", 2.5);
        ini.WriteString("MAIN", "port", "COM");  // same key, value replaced in place
        ini.UpdateFile();
    }
    // Sections are separated by one blank line, with none after the last; booleans are written as
    // 1, and the first spellings of the section and key names are kept.
    EXPECT_EQ(test::ReadFileBytes(file),
              "[Main]\nPort=COM\nLastFile=/home/r\xE9mi/a b.ZKTog\n\n[Window]\nLeft=-12\nMax=1\n\n"
              "[Config]\nMinSpeed=2.5\n");

    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "Window", "Config"}));
    EXPECT_EQ(ini.ReadSection("main"), (std::vector<std::string>{"Port", "LastFile"}));
    EXPECT_EQ(ini.ReadString("MAIN", "PORT", ""), "COM");
    EXPECT_EQ(ini.ReadInteger("window", "left", 0), -12);
    EXPECT_TRUE(ini.ReadBool("Window", "Max", false));
    EXPECT_EQ(ini.ReadFloat("Config", "MinSpeed", 0), 2.5);
    EXPECT_EQ(ini.ReadString("Main", "Missing", "def"), "def");
}

TEST(IniFiles, ReadsForeignTextLeniently)
{
    test::TempDir dir;
    // Covers a pair before any section, a comment, spaces around names, a value holding its own
    // equals sign, a line with no equals sign, and integers with a dollar or 0x prefix, stray
    // letters and doubled signs.
    test::WriteFileBytes(dir.File("b.ini"),
                         "orphan=1\r\n; comment\r\n[S]\r\n  key = value with = sign\r\nnoequals\r\n"
                         "hex=$1F\r\nhex2=0xFFFFFFFF\r\nbad=12a\r\nfloat=1,25\r\nsigns=--5\r\nhexsign=$-1\r\n[T]\r\n");
    TMemIniFile ini(dir.File("b.ini"));
    // The key is trimmed, but the value keeps the space after the first equals sign and every
    // later equals sign.
    EXPECT_EQ(ini.ReadString("S", "key", ""), " value with = sign");
    // A pair before the first section header is dropped rather than placed in any section.
    EXPECT_FALSE(ini.ValueExists("S", "orphan"));
    EXPECT_EQ(ini.ReadInteger("S", "hex", 0), 31);
    // 0xFFFFFFFF is taken as 32 bits and wraps to -1 instead of being rejected as out of range.
    EXPECT_EQ(ini.ReadInteger("S", "hex2", 0), -1);
    EXPECT_EQ(ini.ReadInteger("S", "bad", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "signs", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "hexsign", 7), 7);
    // A comma is accepted as the decimal separator when reading a float.
    EXPECT_EQ(ini.ReadFloat("S", "float", 0), 1.25);
    EXPECT_TRUE(ini.SectionExists("t"));

    ini.DeleteKey("s", "KEY");
    ini.EraseSection("T");
    // The line without an equals sign never became a key, so only the six parsed pairs remain
    // after the deletion.
    EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"hex", "hex2", "bad", "float", "signs", "hexsign"}));
    EXPECT_FALSE(ini.SectionExists("T"));
}

TEST(IniFiles, MissingOrUnreadableFileGivesEmptySettings)
{
    test::TempDir dir;
    EXPECT_TRUE(TMemIniFile(dir.File("none.ini")).ReadSections().empty());
    EXPECT_TRUE(TMemIniFile(dir.Path()).ReadSections().empty());  // a folder, not a file
}

}  // namespace
}  // namespace zkt
