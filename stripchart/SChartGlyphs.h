#pragma once
// Glyphs of the chart's buttons, drawn in code after their names ("EXPANDRIGHT",
// "CURSOREXPAND", ...): a bar and arrows pointing away from it (expand) or towards it (contract).

#include <string>

#include <QIcon>

namespace zkt {

// The glyph of that name; an empty icon for an unknown name.
QIcon MakeGlyph(const std::string& Name);

}  // namespace zkt
