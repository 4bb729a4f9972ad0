#pragma once
// The USB HID transport. The byte stream travels in reports whose first data byte is the number
// of payload bytes that follow. Outgoing bytes are collected into one output report, sent when
// it is full, when a read begins or on a flush; the device's read thread appends each input
// report to the receive ring, from which Read takes the bytes.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "CommChannelBase.h"
#include "HidDevice.h"

namespace zkt {

class THIDComm : public TCommChannelBase {
public:
    static constexpr uint16_t kVendorId = 0x04D8;
    static constexpr uint16_t kProductId = 0x0339;
    static constexpr int kReportSize = 65;  // report id, payload length, 63 payload bytes
    static constexpr int kMaxPayload = 63;

    // Over the program's hidapi controller, made at the first open.
    THIDComm() = default;
    explicit THIDComm(std::shared_ptr<IHidController> controller) : controller_(std::move(controller)) {}
    ~THIDComm() override;

    bool IsOpen() override;
    bool IsUsb() const override { return true; }
    // true first gives a never-opened channel its defaults (1024-byte ring, 400 ms, 50 ms).
    void SetOpen(bool value) override;
    int InCount() override { return ring_.Count(); }
    // Always "USB", whatever name is stored.
    std::string GetPortName() override { return "USB"; }
    // A different name closes the device first.
    void SetPortName(const std::string& name) override;
    void Write(const void* buffer, int count, bool flush) override;
    // Raises "No device found" when no logger with the ids in param is present.
    void Open(const std::string& port, const std::string& extra, uint32_t param, int bufSize) override;

    // Sends the collected payload as one report; "No device connected" when closed.
    void FlushReport();
    // Sends the collected bytes, then one report of payload length 0 with the first 63 bytes.
    void WriteRawReport(const void* bytes, int count);
    // One input report, on the device's read thread; "HID overrun" when its payload does not
    // fit, and then nothing of it is stored.
    void DeviceData(const uint8_t* data, int count);
    // The device is gone: the channel reads as closed at once and checks the device in at its
    // next use on the thread that owns it, never in the middle of a write.
    void DeviceUnplug() { unplugged_ = true; }

    int Pending() const { return pending_; }

protected:
    void BeginRead() override { FlushReport(); }
    void WaitForBytes(int missing) override;
    std::string TimeoutText() const override { return "Time out on USB"; }

private:
    // These need deviceLock_ held.
    void CheckIn();
    // The open device, after checking in one that was unplugged; "No device connected" when none.
    IHidDevice& ConnectedDevice();
    void SendPending(IHidDevice& device);
    void WriteReport(IHidDevice& device);

    std::shared_ptr<IHidController> controller_;
    std::mutex deviceLock_;  // guards device_: a write and a check-in never meet
    std::unique_ptr<IHidDevice> device_;
    std::atomic<bool> unplugged_{false};
    std::array<uint8_t, kReportSize> report_{};
    int pending_ = 0;  // payload bytes collected in report_ and not yet sent (0..63)
    uint16_t vendorId_ = 0;
    uint16_t productId_ = 0;
};

// Registers THIDComm as the transport kind "HID"; the tool calls it at start, before the serial one.
void RegisterHIDComm();

}  // namespace zkt
