#pragma once

#include <QPoint>

namespace zkt {

// The video's size as far as the player has told it (0 where not yet), and whether it is all the
// player will tell: both sizes told, the media failed to open, it plays without a picture, or the
// player has gone.
struct TToldSize {
    QPoint Size;
    bool Final = false;
};

}  // namespace zkt
