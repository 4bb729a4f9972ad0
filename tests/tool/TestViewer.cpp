/*
 * Runs a viewer endpoint on a thread of its own, inside a Qt event loop, and records every
 * copy-data and show-window message it gets as a frame kept under the mutex. The constructor waits
 * until that thread has published its loop and whether it listens. The destructor posts a quit to
 * the loop and joins the thread.
 */
#include "TestViewer.h"

#include <QEventLoop>
#include <QMetaObject>

#include <stdexcept>

#include "ViewerLink.h"

namespace zkt::test {

TTestViewer::TTestViewer(uint32_t id) : thread_([this, id] { Run(id); })
{
    std::unique_lock lock(mutex_);
    // Run sets loop_ under the mutex before notifying, so this wait returns only once loop_ and
    // listening_ are both known.
    ready_.wait(lock, [&] { return loop_ != nullptr; });
    // When not listening, Run returns without exec, so the thread ends and the explicit destructor
    // call can join it before the exception leaves the constructor.
    if (!listening_) {
        lock.unlock();
        this->~TTestViewer();
        throw std::runtime_error("test viewer cannot listen");
    }
}

TTestViewer::~TTestViewer()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        // The quit is queued, so it runs in the viewer thread, where the loop lives.
        QMetaObject::invokeMethod(
            loop_, [loop = loop_] { loop->quit(); }, Qt::QueuedConnection);
    }
    thread_.join();
}

std::vector<TTestViewer::TFrame> TTestViewer::Frames() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}

void TTestViewer::Run(uint32_t id)
{
    QEventLoop loop;
    TViewerEndpoint endpoint(
        [this](uint32_t dwData, std::span<const uint8_t> bytes) {
            std::lock_guard lock(mutex_);
            frames_.push_back({kCopyDataMessage, dwData, {bytes.begin(), bytes.end()}});
            // Each copy-data message is answered with 1.
            return uint32_t{1};
        },
        [this] {
            std::lock_guard lock(mutex_);
            frames_.push_back({kShowWindowMessage, 0, {}});
        },
        id);
    {
        std::lock_guard lock(mutex_);
        loop_ = &loop;
        listening_ = endpoint.IsListening();
    }
    ready_.notify_all();
    if (listening_)
        loop.exec();
}

}  // namespace zkt::test
