#pragma once
// The note of one run as the log store keeps it: ini-format text with the section "Notes"
// (keys "Front", "Rear", "Track") and the section "Other" (one key "Line0", "Line1", ... per line
// of the other notes), lines ending in CR LF. Windows-1252 bytes, like every text in the log.

#include <string>
#include <vector>

namespace zkt {

struct TRunNote {
    std::string Front;               // front suspension setting
    std::string Rear;                // rear suspension setting
    std::string Track;               // track notes
    std::vector<std::string> Other;  // lines of the other notes
    bool operator==(const TRunNote&) const = default;
};

// The note text: Front, Rear and Track trimmed and written only when not empty, every Other line
// as it stands; a section only when it holds a key, each followed by an empty line.
std::string ComposeRunNote(const TRunNote& note);

// Reads a note text as ini text (CR LF, CR or LF end a line): "[name]" opens a section, other lines are key and value
// around the first "=", both trimmed; empty lines and lines starting with ";" are skipped. Section and key names
// compare without case; the first of repeated keys counts. Other takes the values of all keys of its section in order,
// whatever their names.
TRunNote ParseRunNote(const std::string& text);

}  // namespace zkt

namespace zkt {

// The lines of a multi-line editor's text ("\n" between lines): none for an empty text, and a
// final line break does not start another line.
std::vector<std::string> TextLines(const std::string& text);

}  // namespace zkt
