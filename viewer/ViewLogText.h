#pragma once
// Text from the model (Windows-1252 bytes) as the window shows it.

#include <QString>

#include <cstdio>
#include <string>

#include "SysUtils.h"

namespace zkt {

inline QString FromCp1252(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }

// Two-line captions carry a carriage return; a label breaks at a line feed.
inline QString LabelText(const std::string& s) { return FromCp1252(s).replace('\r', '\n'); }

// A number in a printf format of one floating-point field, with the program's decimal separator.
inline QString NumberText(const char* Format, double Value)
{
    char text[64];
    std::snprintf(text, sizeof text, Format, Value);
    return QString::fromStdString(WithDecimalSeparator(text));
}

}  // namespace zkt
