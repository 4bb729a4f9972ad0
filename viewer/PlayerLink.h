#pragma once
// The media player as the video synchronisation sees it: its file in the log's own text
// encoding, its moment as the user knows it, and seeks.

#include "SysUtils.h"
#include "VideoSync.h"
#include "mplayer_lib.h"

namespace zkt {

class TPlayerLink : public IVideoPlayer {
public:
    TPlayerLink(TMPlayer& Player, const double& Moment) : Player(Player), Moment(Moment) {}

    std::string MediaAddr() const override { return Utf8ToCp1252(Player.MediaAddr().toStdString()); }
    bool Active() const override { return Player.Active(); }
    double Position() const override { return Moment; }
    void SetPosition(double Seconds) override { Player.SetPosition(Seconds); }
    void RequestTimePos() override { Player.RequestTimePos(); }

private:
    TMPlayer& Player;
    const double& Moment;  // seconds
};

}  // namespace zkt
