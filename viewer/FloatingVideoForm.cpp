#include "FloatingVideoForm.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "KvGlobals.h"
#include "WindowPlacement.h"
#include "mplayer_lib.h"

namespace zkt {

namespace {

constexpr QSize kDesignSize(640, 360);
constexpr QSize kMinimumSize(625, 100);
constexpr const char* kSection = "VideoForm";

}  // namespace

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

void TfrmFloatingVideo::FormCreate()
{
    resize(kDesignSize);
    RestoreWindowPlacement(*this, *SettingsIni, kSection);
}

void TfrmFloatingVideo::FormDestroy()
{
    if (SettingsIni)
        SaveWindowPlacement(*this, NormalPlacement(), *SettingsIni, kSection);
}

void TfrmFloatingVideo::FormShow() { setWindowTitle("ZKTView - " + Player.MediaAddr()); }

void TfrmFloatingVideo::Hold(QWidget* VideoArea)
{
    // The player draws into a native window inside the area, which needs a native window to
    // move into.
    winId();
    VideoArea->setParent(this);
    layout()->addWidget(VideoArea);
    // Never smaller than the area can be laid out in without its controls overlapping.
    setMinimumSize(kMinimumSize.expandedTo(VideoArea->minimumSize()));
}

// Closing only hides the window. An accepted close would destroy its native window, and with it
// the one the player draws into: the player would go on drawing into a window that is gone.
void TfrmFloatingVideo::closeEvent(QCloseEvent* e)
{
    hide();
    e->ignore();
}

QRect TfrmFloatingVideo::NormalPlacement() const
{
    return HiddenPlacement.isValid() ? HiddenPlacement : normalGeometry();
}

void TfrmFloatingVideo::setVisible(bool Visible)
{
    if (Visible) {
        FormShow();
        HiddenPlacement = QRect();
    } else if (!isHidden()) {
        HiddenPlacement = normalGeometry();
    }
    QWidget::setVisible(Visible);
}

}  // namespace zkt
