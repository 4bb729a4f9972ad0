#include "PlayerWindowWait.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

#include "AppErrorBox.h"
#include "mplayer_lib.h"

namespace zkt {

TPlayerWindowWait::TPlayerWindowWait(const TMPlayer& Player, QObject* Parent) : QObject(Parent), Player(Player)
{
    Bound.setSingleShot(true);
    Bound.setInterval(TMPlayer::PlayerWaitMs);
    // What a start that waited raises is shown: it runs from the event loop.
    connect(&Bound, &QTimer::timeout, this, [this] { Guarded([this] { RunNow(); }); });
}

TPlayerWindowWait::~TPlayerWindowWait() { Cancel(); }

void TPlayerWindowWait::Run(std::function<void()> Start)
{
    Cancel();
    if (Player.WindowReady()) {
        Start();
        return;
    }
    Pending = std::move(Start);
    // The window's expose reaches its own QWindow, which may not exist yet: every show and expose
    // of the program is looked at while the start waits.
    QCoreApplication::instance()->installEventFilter(this);
    Bound.start();
}

void TPlayerWindowWait::Cancel()
{
    if (!Pending)
        return;
    Pending = nullptr;
    Bound.stop();
    QCoreApplication::instance()->removeEventFilter(this);
}

void TPlayerWindowWait::RunNow()
{
    const std::function<void()> start = Pending;
    Cancel();
    if (start)
        start();
}

bool TPlayerWindowWait::eventFilter(QObject*, QEvent* e)
{
    if ((e->type() == QEvent::Expose || e->type() == QEvent::Show) && !DueQueued) {
        // The window is painted and laid out as this event is handled: the start comes after.
        DueQueued = true;
        QMetaObject::invokeMethod(this, &TPlayerWindowWait::Due, Qt::QueuedConnection);
    }
    return false;
}

void TPlayerWindowWait::Due()
{
    DueQueued = false;
    if (Pending && Player.WindowReady())
        Guarded([this] { RunNow(); });
}

}  // namespace zkt
