#pragma once
// The two transports under one test face: an open channel and the peer at its other end.

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "FakeHid.h"
#include "PtyPair.h"
#include "SComm.h"

namespace zkt::test {

class TLink {
public:
    virtual ~TLink() = default;
    const ICommChannelPtr& Channel() const { return channel_; }
    // Opens the channel again as the polling thread does, with a 4096-byte ring.
    virtual void Reopen() = 0;
    // Bytes from the peer to the channel.
    virtual void Send(std::string_view bytes) = 0;
    // What the channel wrote, once count bytes came (fewer after a generous wait).
    virtual std::string Received(size_t count) = 0;
    virtual std::string TimeoutText() const = 0;
    // The text of a write or read on a closed channel.
    virtual std::string ClosedText() const = 0;

protected:
    ICommChannelPtr channel_;
};

class THidLink : public TLink {
public:
    THidLink();
    void Reopen() override;
    void Send(std::string_view bytes) override;
    std::string Received(size_t count) override;
    std::string TimeoutText() const override { return "Time out on USB"; }
    std::string ClosedText() const override { return "No device connected"; }

private:
    std::shared_ptr<TFakeHid> hid_ = std::make_shared<TFakeHid>();
};

class TSerialLink : public TLink {
public:
    TSerialLink();
    void Reopen() override;
    void Send(std::string_view bytes) override { pty_.Send(bytes); }
    std::string Received(size_t count) override { return pty_.Receive(count); }
    std::string TimeoutText() const override { return "Time out on " + pty_.PortName(); }
    std::string ClosedText() const override { return "No communication channel opened"; }

private:
    TPtyPair pty_;
};

// Waits until the channel holds at least count bytes; false after a generous wait.
bool WaitForInCount(ICommChannel& channel, int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Reads exactly count bytes through the channel.
std::string ReadBytes(ICommChannel& channel, int count);

// The message of the exception f raises, or "no exception".
template <typename F>
std::string FailureOf(F f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

// count bytes 0, 1, 2, ... wrapping at 251, so that a lost or repeated byte shows.
std::string Pattern(size_t count, size_t first = 0);

}  // namespace zkt::test
