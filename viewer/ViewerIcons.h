#pragma once
// The viewer's tool-bar pictures, drawn at build time (MakeViewerIcons) and compiled in.

#include <QIcon>

namespace zkt {

// The picture of that name ("histograms", "notes", ...); a null icon for an unknown name.
QIcon ViewerIcon(const QString& Name);

}  // namespace zkt
