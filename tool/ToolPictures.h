#pragma once
// The tool's pictures: the main window's background (a JPEG made by the build), the program icon
// and the glyph of the view button, the latter two drawn here.

#include <QPixmap>

namespace zkt {

// Decoded from the JPEG resource; an empty picture when it cannot be decoded.
QPixmap BackgroundPicture();
QPixmap ProgramIconPicture(int size);
QPixmap ViewRecordedGlyph();

}  // namespace zkt
