#pragma once
// A stand-in viewer for the hand-over tests: an endpoint of the viewer link on a thread of its
// own (the tool blocks its user-interface thread while it sends), noting every frame it gets.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class QEventLoop;

namespace zkt::test {

class TTestViewer {
public:
    struct TFrame {
        uint32_t Message;  // kCopyDataMessage or kShowWindowMessage
        uint32_t DwData;
        std::vector<uint8_t> Bytes;
    };

    explicit TTestViewer(uint32_t id);
    ~TTestViewer();
    TTestViewer(const TTestViewer&) = delete;
    TTestViewer& operator=(const TTestViewer&) = delete;

    std::vector<TFrame> Frames() const;

private:
    void Run(uint32_t id);

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    QEventLoop* loop_ = nullptr;
    bool listening_ = false;
    std::vector<TFrame> frames_;
    std::thread thread_;
};

}  // namespace zkt::test
