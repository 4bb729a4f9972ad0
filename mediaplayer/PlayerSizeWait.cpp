#include "PlayerSizeWait.h"

#include <utility>

#include "AppErrorBox.h"

namespace zkt {

TPlayerSizeWait::TPlayerSizeWait(std::function<TVideoSizeTold()> Told, QObject* Parent)
    : QObject(Parent), Told(std::move(Told))
{
    setObjectName("SizeWait");
    LookTimer.setObjectName("Look");
    LookTimer.setInterval(LookMs);
    connect(&LookTimer, &QTimer::timeout, this, &TPlayerSizeWait::Look);
    Bound.setObjectName("Bound");
    Bound.setSingleShot(true);
    Bound.setInterval(TMPlayer::PlayerWaitMs);
    connect(&Bound, &QTimer::timeout, this, [this] { Answer(this->Told().Size); });
}

void TPlayerSizeWait::Run(std::function<void(QPoint)> Done)
{
    Cancel();
    const TVideoSizeTold told = Told();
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
    const TVideoSizeTold told = Told();
    if (told.Final)
        Answer(told.Size);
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
