#pragma once
// TPlayerWindowWait holds a start of the player back until the window the player draws into is on
// the screen: its window shown and exposed by the window system, laid out at the size the panel
// has there. The player takes its window as it finds it when it starts: one still waiting for its
// layout or its window manager (a window shown while the program starts, before the event loop
// runs) is a window of a few pixels, and mplayer set up for that dies at its first picture once the
// window grows. Driven by the window's own show and expose; a window that never comes is waited for
// no longer than a bound, after which the start runs on the window as it is.

#include <QObject>
#include <QTimer>

#include <functional>

namespace zkt {

class TPlayerWindowWait : public QObject {
public:
    // Ready tells whether a start now meets the window as the screen shows it
    // (TMPlayer::WindowReady). The bound is the child timer "Bound", running while a start waits.
    explicit TPlayerWindowWait(std::function<bool()> Ready, QObject* Parent = nullptr);
    ~TPlayerWindowWait() override;

    // Runs Start now when the window is ready, else once it is; it replaces a start still waiting.
    // Start runs once, from the event loop then, never inside the handler of the event that made
    // the window ready, and what it raises goes to the error box after that handler.
    void Run(std::function<void()> Start);
    // Drops a start still waiting.
    void Cancel();
    bool Waiting() const { return static_cast<bool>(Pending); }

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    void Due();
    void RunWaited();

    std::function<bool()> Ready;
    std::function<void()> Pending;
    QTimer Bound{this};
    bool DueQueued = false;  // a look at the window is queued: later shows and exposes wait for it
};

}  // namespace zkt
