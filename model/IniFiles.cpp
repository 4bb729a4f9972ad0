/*
 * Keeps an INI file in memory as ordered sections of key/value entries. The constructor reads and
 * parses the whole file, and a missing or unreadable file simply starts empty. Every lookup goes
 * through FindSection and FindEntry, which match names regardless of ASCII case and take the first
 * match. Writes only change memory until UpdateFile writes Text() to a temporary file and renames
 * it over the original.
 */
#include "IniFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "SysUtils.h"

namespace zkt {

namespace {

// Section and key names compare without regard to ASCII case; other bytes compare as they are.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// std::ranges::equal also compares lengths, so "Key" and "Keys" differ.
bool SameText(const std::string& a, const std::string& b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

// Only spaces and tabs are stripped; a line holding nothing else becomes empty.
std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

TMemIniFile::TMemIniFile(std::string fileName) : fileName_(std::move(fileName))
{
    std::ifstream in(fileName_, std::ios::binary);
    if (!in)
        return;
    std::ostringstream text;
    text << in.rdbuf();
    Parse(text.str());
}

// The CR is removed so CRLF files parse like LF files. A repeated header reopens the existing
// section through SectionFor. Lines before the first header are dropped. Keys are trimmed, but
// values keep their spacing. The split is made at the first '=', so "a=b=c" gives key "a" and
// value "b=c". Duplicate keys are all kept.
void TMemIniFile::Parse(const std::string& text)
{
    Section* current = nullptr;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == ';')
            continue;
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            current = &SectionFor(trimmed.substr(1, trimmed.size() - 2));
            continue;
        }
        if (!current)
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        current->Entries.push_back({Trim(line.substr(0, eq)), line.substr(eq + 1)});
    }
}

// The template serves both const and non-const callers, and the return type follows the constness
// of self.
template <typename Self>
auto TMemIniFile::FindSection(Self& self, const std::string& name) -> decltype(&self.sections_[0])
{
    for (auto& s : self.sections_)
        if (SameText(s.Name, name))
            return &s;
    return nullptr;
}

template <typename Self>
auto TMemIniFile::FindEntry(Self& self, const std::string& section, const std::string& ident)
    -> decltype(&self.sections_[0].Entries[0])
{
    auto* s = FindSection(self, section);
    if (!s)
        return nullptr;
    for (auto& e : s->Entries)
        if (SameText(e.Key, ident))
            return &e;
    return nullptr;
}

// A new section keeps the spelling of its first use and goes at the end, which fixes its place in
// Text().
TMemIniFile::Section& TMemIniFile::SectionFor(const std::string& name)
{
    if (Section* s = FindSection(*this, name))
        return *s;
    sections_.push_back({name, {}});
    return sections_.back();
}

// The value comes back untrimmed, exactly as parsed or written.
std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) const
{
    const Entry* e = FindEntry(*this, section, ident);
    return e ? e->Value : def;
}

// Only the first matching entry is replaced; when there is none, the entry is appended, creating
// the section if needed.
void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    if (Entry* e = FindEntry(*this, section, ident)) {
        e->Value = value;
        return;
    }
    SectionFor(section).Entries.push_back({ident, value});
}

// Accepts an optional sign and a '$' or "0x" hex prefix. "-$10" gives -16. Hex values may reach
// UINT32_MAX and wrap, so "$FFFFFFFF" gives -1. Decimal stops at INT32_MAX, and anything else
// malformed gives def.
int32_t TMemIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t def) const
{
    const std::string text = Trim(ReadString(section, ident, ""));
    if (text.empty())
        return def;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    // Only the first sign is taken here; the check below rejects a second one.
    if (*first == '-' || *first == '+')
        negative = *first++ == '-';
    int base = 10;
    if (first < last && *first == '$') {
        base = 16;
        ++first;
    } else if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    // from_chars takes a sign of its own: "--5" and "$-1" are not numbers.
    if (first < last && *first == '-')
        return def;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, base);
    if (ec != std::errc() || end != last)
        return def;
    value = negative ? -value : value;
    // Values outside the int64 range already fail in from_chars, so only the 32-bit bounds are
    // tested here.
    if (value < INT32_MIN || value > (base == 16 ? int64_t{UINT32_MAX} : int64_t{INT32_MAX}))
        return def;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value)
{
    WriteString(section, ident, std::to_string(value));
}

// Any non-zero number reads as true; text such as "true" is not a number and yields def.
bool TMemIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

// A comma is taken as the decimal point, so "1,5" reads as 1.5. from_chars refuses a leading '+',
// so "+1" yields def.
double TMemIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) const
{
    std::string text = Trim(ReadString(section, ident, ""));
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return def;
    return value;
}

// to_chars writes the shortest text that reads back to the same double, always with '.'. If it
// fails, an empty value is stored.
void TMemIniFile::WriteFloat(const std::string& section, const std::string& ident, double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteString(section, ident, std::string(buffer, ec == std::errc() ? end : buffer));
}

bool TMemIniFile::SectionExists(const std::string& section) const { return FindSection(*this, section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    return FindEntry(*this, section, ident) != nullptr;
}

// Keys come back in file order, duplicates included; an absent section gives an empty list.
std::vector<std::string> TMemIniFile::ReadSection(const std::string& section) const
{
    std::vector<std::string> keys;
    if (const Section* s = FindSection(*this, section))
        for (const auto& e : s->Entries)
            keys.push_back(e.Key);
    return keys;
}

std::vector<std::string> TMemIniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const auto& s : sections_)
        names.push_back(s.Name);
    return names;
}

// All sections whose names match are removed, not just the first.
void TMemIniFile::EraseSection(const std::string& section)
{
    std::erase_if(sections_, [&](const Section& s) { return SameText(s.Name, section); });
}

// Only the first matching section is searched, but every entry with the key is removed from it.
void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    if (Section* s = FindSection(*this, section))
        std::erase_if(s->Entries, [&](const Entry& e) { return SameText(e.Key, ident); });
}

// Sections are separated by a blank line and lines end in LF. Comments and blank lines from the
// parsed file are not kept.
std::string TMemIniFile::Text() const
{
    std::string text;
    for (const auto& s : sections_) {
        if (!text.empty())
            text += '\n';
        text += '[' + s.Name + "]\n";
        for (const auto& e : s.Entries)
            text += e.Key + '=' + e.Value + '\n';
    }
    return text;
}

void TMemIniFile::UpdateFile() const
{
    // Write beside the file and rename, so that a failed write never leaves half a file.
    const std::string temporary = fileName_ + ".tmp";
    // The ".tmp" name is fixed, so an old temporary file is overwritten.
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        throw EFOpenError("Cannot create file \"" + fileName_ + "\". " + std::strerror(errno));
    const std::string text = Text();
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even when fwrite failed, and the rename is attempted only after both succeed. On
    // any failure the temporary file is deleted and the original is left as it was.
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), fileName_.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw EWriteError();
    }
}

}  // namespace zkt
