#pragma once
// What both transports share: the receive ring, the stored settings and texts, and the read
// that waits for each byte with a time-out that starts again whenever bytes arrive.

#include <string>

#include "CommRing.h"
#include "rcComm.h"

namespace zkt {

class TCommChannelBase : public ICommChannel {
public:
    int GetTimeout2() override { return timeout2_; }
    void SetTimeout2(int value) override { timeout2_ = value; }
    int GetReadTimeout() override { return readTimeout_; }
    void SetReadTimeout(int milliseconds) override { readTimeout_ = milliseconds; }
    std::string GetLastError() override { return lastError_; }
    void Read(void* buffer, int count) override;

    int BufSize() const { return ring_.Size(); }

protected:
    // Runs before a read starts waiting (the USB transport sends its collected bytes).
    virtual void BeginRead() {}
    // Waits a little while missing bytes are still expected and none is waiting.
    virtual void WaitForBytes(int missing) = 0;
    virtual std::string TimeoutText() const = 0;
    // Keeps the time-out text as the last error and raises ETimeOutError with it.
    [[noreturn]] void RaiseTimeout();

    TCommRing ring_;
    int readTimeout_ = 0;
    int timeout2_ = 0;
    std::string portName_;
    std::string lastError_;
};

}  // namespace zkt
