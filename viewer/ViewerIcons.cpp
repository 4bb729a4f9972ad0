#include "ViewerIcons.h"

#include <QFile>

// The pictures are compiled into this library; a static library's resources are registered by
// hand.
static void InitViewerIcons() { Q_INIT_RESOURCE(ViewerIcons); }

namespace zkt {

QIcon ViewerIcon(const QString& Name)
{
    [[maybe_unused]] static const bool registered = (InitViewerIcons(), true);
    const QString file = ":/viewer/" + Name + ".png";
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

}  // namespace zkt
