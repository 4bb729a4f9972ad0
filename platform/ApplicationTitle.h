#pragma once
// The application's title, the caption of its message boxes. It is kept here rather than as Qt's
// application display name, which the window system would add to every window's title.

#include <QString>

namespace zkt {

void SetApplicationTitle(const QString& title);
// The title set at start; the application's name while none is.
QString ApplicationTitle();

}  // namespace zkt
