#include "PlayerWindowWait.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

#include "AppErrorBox.h"
#include "mplayer_lib.h"

namespace zkt {

TPlayerWindowWait::TPlayerWindowWait(std::function<bool()> Ready, QObject* Parent)
    : QObject(Parent), Ready(std::move(Ready))
{
    Bound.setObjectName("Bound");
    Bound.setSingleShot(true);
    Bound.setInterval(TMPlayer::PlayerWaitMs);
    connect(&Bound, &QTimer::timeout, this, &TPlayerWindowWait::RunWaited);
}

TPlayerWindowWait::~TPlayerWindowWait() { Cancel(); }

void TPlayerWindowWait::Run(std::function<void()> Start)
{
    Cancel();
    if (Ready()) {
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

// A start that waited runs from the event loop: nobody above it would catch what it raises. It is
// dropped before it runs: a start runs once.
void TPlayerWindowWait::RunWaited()
{
    GuardedLater([this] {
        const std::function<void()> start = Pending;
        Cancel();
        if (start)
            start();
    });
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
    if (Pending && Ready())
        RunWaited();
}

}  // namespace zkt
