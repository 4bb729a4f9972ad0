#pragma once
// TPlayerSizeWait takes the video's size as a starting player tells it, from the event loop: it
// looks at what the player has told every LookMs and answers once the player has told all it will
// (both sizes, a failed open, playback without a picture, its end), however late that is. A player
// slow to tell gets an answer at the bound as well, with what is known then, so that the caller
// can lay out meanwhile.

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

#include "ToldSize.h"

namespace zkt {

class TPlayerSizeWait : public QObject {
public:
    static constexpr int LookMs = 20;

    // Told says what the player has told so far (TMPlayer::VideoSizeSoFar). The looks are the child
    // timer "Look", the bound the child timer "Bound"; the looks run while an answer is awaited.
    explicit TPlayerSizeWait(std::function<TToldSize()> Told, QObject* Parent = nullptr);

    // Done gets the size once the player has told all it will: now when it has, else at the first
    // look after it has; at the bound it also gets what is known then. Run replaces an answer still
    // awaited. What Done raises from a timer goes to the error box after the timer's handler.
    void Run(std::function<void(QPoint)> Done);
    // Drops an answer still awaited.
    void Cancel();
    bool Waiting() const { return static_cast<bool>(Pending); }

private:
    void Look();
    void BoundPassed();
    void Answer(QPoint Size);

    std::function<TToldSize()> Told;
    std::function<void(QPoint)> Pending;
    QTimer LookTimer{this};
    QTimer Bound{this};
};

}  // namespace zkt
