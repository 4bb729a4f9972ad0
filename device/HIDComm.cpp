#include "HIDComm.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace zkt {

THIDComm::~THIDComm()
{
    std::lock_guard lock(deviceLock_);
    CheckIn();
}

void THIDComm::CheckIn()
{
    device_.reset();  // joins the read thread, which may have reported the unplug meanwhile
    unplugged_ = false;
}

IHidDevice& THIDComm::ConnectedDevice()
{
    if (unplugged_)
        CheckIn();
    if (!device_)
        throw Exception("No device connected");
    return *device_;
}

bool THIDComm::IsOpen()
{
    std::lock_guard lock(deviceLock_);
    return device_ && !unplugged_;
}

void THIDComm::SetOpen(bool value)
{
    if (!value) {
        std::lock_guard lock(deviceLock_);
        CheckIn();
        return;
    }
    int bufSize = BufSize();
    if (bufSize == 0) {
        bufSize = 1024;
        readTimeout_ = 400;
        timeout2_ = 50;
    }
    if (!IsOpen())
        Open("USB", "", static_cast<uint32_t>(vendorId_) << 16 | productId_, bufSize);
}

void THIDComm::SetPortName(const std::string& name)
{
    if (name != portName_) {
        std::lock_guard lock(deviceLock_);
        CheckIn();
    }
    portName_ = name;
}

void THIDComm::Open(const std::string& port, const std::string& /*extra*/, uint32_t param, int bufSize)
{
    if (!controller_)
        controller_ = HidapiController();
    portName_ = port;
    {
        std::lock_guard lock(deviceLock_);
        CheckIn();
    }
    vendorId_ = static_cast<uint16_t>(param >> 16);
    productId_ = static_cast<uint16_t>(param & 0xFFFF);
    // Bytes of an earlier connection are of no use to the next exchange.
    ring_.Allocate(bufSize);
    pending_ = 0;
    std::unique_ptr<IHidDevice> device = controller_->CheckOut(vendorId_, productId_);
    if (!device)
        throw Exception("No device found");
    device->Start(
        [this](const uint8_t* data, int count) {
            try {
                DeviceData(data, count);
            } catch (const Exception&) {
                // The report is dropped; the exchange waiting for it runs into its time-out.
            }
        },
        [this] { DeviceUnplug(); });
    std::lock_guard lock(deviceLock_);
    device_ = std::move(device);
}

void THIDComm::Write(const void* buffer, int count, bool flush)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        const int n = std::min(kMaxPayload - pending_, count);
        std::memcpy(report_.data() + 2 + pending_, bytes, static_cast<size_t>(n));
        pending_ += n;
        bytes += n;
        count -= n;
        if (count > 0)
            FlushReport();
    }
    // A full report with nothing left to write waits for the next write, read or flush.
    if (flush && pending_ > 0)
        FlushReport();
}

void THIDComm::FlushReport()
{
    std::lock_guard lock(deviceLock_);
    SendPending(ConnectedDevice());
}

void THIDComm::WriteRawReport(const void* bytes, int count)
{
    std::lock_guard lock(deviceLock_);
    IHidDevice& device = ConnectedDevice();
    SendPending(device);
    const int n = std::clamp(count, 0, kMaxPayload);
    report_[1] = 0;
    if (n > 0)
        std::memcpy(report_.data() + 2, bytes, static_cast<size_t>(n));
    std::fill(report_.begin() + 2 + n, report_.end(), uint8_t{0});
    WriteReport(device);
}

void THIDComm::SendPending(IHidDevice& device)
{
    if (pending_ > 0) {
        report_[1] = static_cast<uint8_t>(pending_);
        WriteReport(device);
    }
}

void THIDComm::WriteReport(IHidDevice& device)
{
    const int written = device.Write(report_.data(), kReportSize);
    pending_ = 0;
    if (written != kReportSize)
        throw Exception("Write error");
}

void THIDComm::DeviceData(const uint8_t* data, int count)
{
    if (count <= 0)
        return;
    // A short report carries no more than it holds, whatever its length byte says.
    const int length = std::min({static_cast<int>(data[0]), kMaxPayload, count - 1});
    if (length > ring_.Free())
        throw Exception("HID overrun");
    ring_.Put(data + 1, length);
}

void THIDComm::WaitForBytes(int missing)
{
    // At most one report of 63 bytes arrives per millisecond: sleep while the missing bytes are
    // surely still on the way, spin for the last few.
    if (missing > 32)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(BufSize() / 2, missing) / 64));
    else
        std::this_thread::yield();
}

void RegisterHIDComm()
{
    RegisterCommClass([] { return std::make_shared<THIDComm>(); }, "HID");
}

}  // namespace zkt
