#pragma once
// Text from the model (Windows-1252 bytes) as the window shows it.

#include <QString>

#include <string>

#include "SysUtils.h"

namespace zkt {

inline QString FromCp1252(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }

// Two-line captions carry a carriage return; a label breaks at a line feed.
inline QString LabelText(const std::string& s) { return FromCp1252(s).replace('\r', '\n'); }

}  // namespace zkt
