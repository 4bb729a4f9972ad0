#include "FloatingVideoForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "KvGlobals.h"
#include "mplayer_lib.h"

namespace zkt {

namespace {

constexpr QSize kDesignSize(640, 360);
constexpr QSize kMinimumSize(625, 100);
constexpr const char* kSection = "VideoForm";

}  // namespace

void AdoptNativeWindows(QWidget* Area)
{
    for (QWidget* child : Area->findChildren<QWidget*>()) {
        QWindow* handle = child->windowHandle();
        QWidget* parent = child->nativeParentWidget();
        if (handle && parent && handle->parent() != parent->windowHandle())
            handle->setParent(parent->windowHandle());
    }
}

TfrmFloatingVideo::TfrmFloatingVideo(const TMPlayer& Player) : Player(Player)
{
    setObjectName("frmFloatingVideo");
    setWindowFlag(Qt::Window);
    setMinimumSize(kMinimumSize);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    FormCreate();
}

TfrmFloatingVideo::~TfrmFloatingVideo() { FormDestroy(); }

// Stored placement, or the design size centred on the screen; a minimised window is not
// restored minimised.
void TfrmFloatingVideo::FormCreate()
{
    const TMemIniFile& ini = *SettingsIni;
    const int width = ini.ReadInteger(kSection, "Width", 0);
    const int height = ini.ReadInteger(kSection, "Height", 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (width == 0 || height == 0) {
        resize(kDesignSize);
        move((screen.width() - kDesignSize.width()) / 2, (screen.height() - kDesignSize.height()) / 2);
        return;
    }
    // The client rectangle, as FormDestroy stores it.
    setGeometry(ini.ReadInteger(kSection, "Left", (screen.width() - width) / 2),
                ini.ReadInteger(kSection, "Top", (screen.height() - height) / 2), width, height);
    if (ini.ReadInteger(kSection, "State", 0) == 2)
        setWindowState(Qt::WindowMaximized);
}

void TfrmFloatingVideo::FormDestroy()
{
    if (!SettingsIni)
        return;
    TMemIniFile& ini = *SettingsIni;
    const QRect normal = normalGeometry();
    ini.WriteInteger(kSection, "Width", normal.width());
    ini.WriteInteger(kSection, "Height", normal.height());
    ini.WriteInteger(kSection, "State", isMaximized() ? 2 : isMinimized() ? 1 : 0);
    ini.WriteInteger(kSection, "Left", normal.x());
    ini.WriteInteger(kSection, "Top", normal.y());
}

void TfrmFloatingVideo::Hold(QWidget* VideoArea)
{
    // The player draws into a native window inside the area, which needs a native window to
    // move into.
    winId();
    VideoArea->setParent(this);
    AdoptNativeWindows(VideoArea);
    layout()->addWidget(VideoArea);
}

void TfrmFloatingVideo::showEvent(QShowEvent* e)
{
    setWindowTitle("ZKTView - " + Player.MediaAddr());
    QWidget::showEvent(e);
}

}  // namespace zkt
