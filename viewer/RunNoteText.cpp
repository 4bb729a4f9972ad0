/*
 * Writes and reads a run's note as ini text. Composing builds each section's key lines first and
 * adds a header only when there are lines. Parsing splits the text into lines, trims each one and
 * tracks the current section, filling the three named fields from Notes and every value from
 * Other. TextLines splits editor text at LF only.
 */
#include "RunNoteText.h"

#include <algorithm>
#include <cctype>

namespace zkt {

namespace {

// Blanks and control characters off both ends.
std::string TrimText(const std::string& s)
{
    auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto begin = std::find_if_not(s.begin(), s.end(), isSpace);
    // Bytes count as blanks only up to 0x20 as unsigned, so Windows-1252 letters above 0x7F stay.
    // The reverse search stops at begin, so an all-blank text gives an empty result.
    const auto end = std::find_if_not(s.rbegin(), std::make_reverse_iterator(begin), isSpace).base();
    return {begin, end};
}

bool EqualNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both texts must end together: "Note" against "Notes" is false.
    return i == a.size() && !b[i];
}

// CR LF, a lone CR and a lone LF each end a line.
std::vector<std::string> NoteLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // A CR directly followed by LF is consumed as one break, so "a\r\n\r\nb" gives "a", "" and
        // "b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    // A final break adds no empty line, and a last line without a break is kept.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

void AppendKey(std::string& section, const std::string& key, const std::string& value)
{
    section += key + "=" + value + "\r\n";
}

void AppendSection(std::string& text, const char* name, const std::string& keys)
{
    if (!keys.empty())
        text += std::string("[") + name + "]\r\n" + keys + "\r\n";
}

}  // namespace

std::string ComposeRunNote(const TRunNote& note)
{
    std::string notes;
    const std::pair<const char*, const std::string*> fields[] = {
        {"Front", &note.Front}, {"Rear", &note.Rear}, {"Track", &note.Track}};
    for (const auto& [key, value] : fields) {
        const std::string trimmed = TrimText(*value);
        if (!trimmed.empty())
            AppendKey(notes, key, trimmed);
    }
    std::string other;
    // Other lines are written untrimmed and even when empty, numbered from Line0.
    for (size_t i = 0; i < note.Other.size(); ++i)
        AppendKey(other, "Line" + std::to_string(i), note.Other[i]);

    std::string text;
    AppendSection(text, "Notes", notes);
    AppendSection(text, "Other", other);
    return text;
}

TRunNote ParseRunNote(const std::string& text)
{
    enum class TSection { None, Notes, Other, Unknown };
    TRunNote note;
    bool seen[3] = {false, false, false};
    std::string* fields[3] = {&note.Front, &note.Rear, &note.Track};
    static const char* const kKeys[3] = {"Front", "Rear", "Track"};

    TSection section = TSection::None;
    for (const std::string& line : NoteLines(text)) {
        const std::string trimmed = TrimText(line);
        if (trimmed.empty() || trimmed[0] == ';')
            continue;
        // A header needs both brackets after trimming; "[Notes" without "]" is read as a key line.
        // Lines before any header, and lines in an unknown section, are ignored.
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            const std::string name = TrimText(trimmed.substr(1, trimmed.size() - 2));
            section = EqualNoCase(name, "Notes")   ? TSection::Notes
                      : EqualNoCase(name, "Other") ? TSection::Other
                                                   : TSection::Unknown;
            continue;
        }
        // Without "=", the whole line becomes the key and the value is empty.
        const size_t eq = trimmed.find('=');
        const std::string key = TrimText(trimmed.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : TrimText(trimmed.substr(eq + 1));
        if (section == TSection::Other) {
            // The key is ignored here, and an empty value still adds a line.
            note.Other.push_back(value);
        } else if (section == TSection::Notes) {
            for (int k = 0; k < 3; ++k) {
                if (!seen[k] && EqualNoCase(key, kKeys[k])) {
                    *fields[k] = value;
                    seen[k] = true;
                }
            }
        }
    }
    return note;
}

}  // namespace zkt

namespace zkt {

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        // Skipping past the LF means a trailing "\n" ends the loop, so "a\nb\n" gives "a" and "b".
        // A CR stays in its line.
        start = end + 1;
    }
    return lines;
}

}  // namespace zkt
