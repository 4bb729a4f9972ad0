#include "PlayerSizeWait.h"

#include <utility>

#include "AppErrorBox.h"
#include "mplayer_lib.h"

namespace zkt {

TPlayerSizeWait::TPlayerSizeWait(std::function<TToldSize()> Told, QObject* Parent)
    : QObject(Parent), Told(std::move(Told))
{
    setObjectName("SizeWait");
    LookTimer.setObjectName("Look");
    LookTimer.setInterval(LookMs);
    connect(&LookTimer, &QTimer::timeout, this, &TPlayerSizeWait::Look);
    Bound.setObjectName("Bound");
    Bound.setSingleShot(true);
    Bound.setInterval(TMPlayer::PlayerWaitMs);
    connect(&Bound, &QTimer::timeout, this, &TPlayerSizeWait::BoundPassed);
}

void TPlayerSizeWait::Run(std::function<void(QPoint)> Done)
{
    Cancel();
    const TToldSize told = Told();
    if (told.Final) {
        Done(told.Size);
        return;
    }
    Pending = std::move(Done);
    LookTimer.start();
    Bound.start();
}

void TPlayerSizeWait::Cancel()
{
    Pending = nullptr;
    LookTimer.stop();
    Bound.stop();
}

void TPlayerSizeWait::Look()
{
    const TToldSize told = Told();
    if (told.Final)
        Answer(told.Size);
}

// What is known so far; the looks go on for the rest. The answer is a copy: it may replace or drop
// the wait.
void TPlayerSizeWait::BoundPassed()
{
    const TToldSize told = Told();
    if (told.Final) {
        Answer(told.Size);
        return;
    }
    const std::function<void(QPoint)> done = Pending;
    if (done)
        GuardedLater([&] { done(told.Size); });
}

// Dropped before it runs: a wait that the answer itself asks for stands.
void TPlayerSizeWait::Answer(QPoint Size)
{
    const std::function<void(QPoint)> done = std::move(Pending);
    Cancel();
    if (done)
        GuardedLater([&] { done(Size); });
}

}  // namespace zkt
