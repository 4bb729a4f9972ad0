#pragma once
// The byte-stream transport interface every exchange with the logger goes through, the
// registry of transport kinds, the time-out exception and the tool's current transport.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SysUtils.h"

namespace zkt {

// An expected byte did not arrive in time.
class ETimeOutError : public Exception {
public:
    using Exception::Exception;
};

// Held by shared ownership: a channel lives as long as someone refers to it, and closes its
// device when the last reference goes. Callers that need the transport's own operations reach
// the implementing class with std::dynamic_pointer_cast.
class ICommChannel {
public:
    virtual ~ICommChannel() = default;

    virtual bool IsOpen() = 0;
    // True for the USB transport, which opens by the logger's ids rather than by a port name.
    virtual bool IsUsb() const { return false; }
    // false closes the device when open; true opens it again with the settings it holds.
    virtual void SetOpen(bool value) = 0;
    // Received bytes not yet read.
    virtual int InCount() = 0;
    virtual std::string GetPortName() = 0;
    virtual void SetPortName(const std::string& name) = 0;
    // A second time value in milliseconds, stored only.
    virtual int GetTimeout2() = 0;
    virtual void SetTimeout2(int value) = 0;
    virtual int GetReadTimeout() = 0;  // milliseconds
    virtual void SetReadTimeout(int milliseconds) = 0;
    // Text of the last open failure or time-out; empty when there was none.
    virtual std::string GetLastError() = 0;
    // Returns when count bytes are in buffer; ETimeOutError after a whole read time-out without
    // any byte (the time-out starts again each time bytes arrive).
    virtual void Read(void* buffer, int count) = 0;
    // Bytes up to a NUL (consumed, not returned); after 1025 bytes without one, the first 1024.
    // A limit above 0 bounds the text in milliseconds from its first byte: a peer that keeps
    // trickling bytes ends in ETimeOutError "Time out" once it has passed.
    std::string ReadString(int limitMs = 0);
    // flush asks that nothing stay buffered.
    virtual void Write(const void* buffer, int count, bool flush) = 0;
    // USB: param = vendor id << 16 | product id; serial: the device port + extra at baud param.
    // bufSize: size of the receive ring in bytes.
    virtual void Open(const std::string& port, const std::string& extra, uint32_t param, int bufSize) = 0;
};

using ICommChannelPtr = std::shared_ptr<ICommChannel>;

// Makes a transport of one kind; the registry stores one per kind name.
using TCommChannelFactory = std::function<ICommChannelPtr()>;

// Adds the kind unless its name (compared without case) is already registered.
void RegisterCommClass(const TCommChannelFactory& factory, const std::string& kind);

// A new, closed channel of the kind with its port name set; nullptr for an unknown kind.
// extra is not used.
ICommChannelPtr CreateCommChannel(const std::string& kind, const std::string& port, const std::string& extra);

// The configuration tool's current transport (empty in the viewer). It lives here rather than
// with the settings because the model does not depend on the device link; the tool releases it
// after writing its settings back.
extern ICommChannelPtr GlobalComm;

}  // namespace zkt
