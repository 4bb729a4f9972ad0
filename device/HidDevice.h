#pragma once
// The small HID layer the USB transport stands on: a controller that checks a device out by
// vendor and product id, and the checked-out device, which writes output reports and delivers
// input reports and the unplug signal from a read thread of its own. The real one sits on
// hidapi; the tests use a fake with the same contract.

#include <cstdint>
#include <functional>
#include <memory>

namespace zkt {

class IHidDevice {
public:
    // One input report: the data bytes after the report id (64 for the logger).
    using TDataHandler = std::function<void(const uint8_t* data, int count)>;
    // The device is gone; no report follows.
    using TUnplugHandler = std::function<void()>;

    // Checks the device in: stops and joins the read thread, then releases the device. Neither
    // handler runs once this returns.
    virtual ~IHidDevice() = default;

    // Starts the read thread; both handlers run on it, the unplug one at most once and last.
    virtual void Start(TDataHandler onData, TUnplugHandler onUnplug) = 0;
    // Writes one output report (report id first); the bytes written, or -1 on failure. Called
    // by one thread at a time, never beside the destructor.
    virtual int Write(const uint8_t* report, int length) = 0;
};

class IHidController {
public:
    virtual ~IHidController() = default;
    // The first present device with exactly these ids that is not checked out; nullptr when none.
    virtual std::unique_ptr<IHidDevice> CheckOut(uint16_t vendorId, uint16_t productId) = 0;
};

// The program's one controller over hidapi (hidraw), made on first use.
std::shared_ptr<IHidController> HidapiController();

}  // namespace zkt
