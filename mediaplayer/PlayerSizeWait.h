#pragma once
// TPlayerSizeWait waits for the video size the player tells as it starts, without serving the
// event loop itself: a start that waited inside the event loop ran whatever the user did
// meanwhile (a close of the window, another start) inside itself. It looks at what the player has
// told every LookMs; the answer comes once the player has told all it will (the size, a failed
// open, its end), or at the bound with what is known then (a file without picture tells no size).

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

#include "mplayer_lib.h"

namespace zkt {

class TPlayerSizeWait : public QObject {
public:
    static constexpr int LookMs = 20;

    // Told says what the player has told so far (TMPlayer::VideoNativeSizeTold). The looks are the
    // child timer "Look", the bound the child timer "Bound"; both run while an answer is awaited.
    explicit TPlayerSizeWait(std::function<TVideoSizeTold()> Told, QObject* Parent = nullptr);

    // Done gets the size now when the player has told all it will, else once it has or at the
    // bound; it replaces an answer still awaited. Done runs once, and what it raises goes to the
    // error box after the timer's handler.
    void Run(std::function<void(QPoint)> Done);
    // Drops an answer still awaited.
    void Cancel();
    bool Waiting() const { return static_cast<bool>(Pending); }

private:
    void Look();
    void Answer(QPoint Size);

    std::function<TVideoSizeTold()> Told;
    std::function<void(QPoint)> Pending;
    QTimer LookTimer{this};
    QTimer Bound{this};
};

}  // namespace zkt
