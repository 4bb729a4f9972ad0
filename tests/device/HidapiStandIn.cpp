#include "HidapiStandIn.h"

#include <gtest/gtest.h>
#include <hidapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>

// A handle as hid_open_path hands it out. It stays allocated after hid_close, so that a use
// after close is caught instead of reading freed memory.
struct hid_device_ {
    int Generation;       // the plug-in it was opened on
    bool Closed = false;  // these three are guarded by the bus's mutex
    int Reading = 0;
    int Writing = 0;
};

namespace zkt::test {
namespace {

using Clock = std::chrono::steady_clock;
using TInputReport = std::array<uint8_t, 64>;  // payload length, then the payload

constexpr size_t kMaxPayload = 63;
// The logger's interrupt endpoint delivers at most one input report per millisecond.
constexpr auto kReportInterval = std::chrono::milliseconds(1);

class TBus {
public:
    void Attach(TSimLink* peer, uint16_t vendorId, uint16_t productId)
    {
        {
            std::lock_guard lock(peerMutex_);
            peer_ = peer;
        }
        std::lock_guard lock(mutex_);
        vendorId_ = vendorId;
        productId_ = productId;
        written_.clear();
        misuses_.clear();
        opened_ = closed_ = 0;
        PlugLocked();
    }

    // Takes the logger off the bus; the breaches of hidapi's rules seen while it was on.
    std::vector<std::string> Detach()
    {
        {
            std::lock_guard lock(peerMutex_);
            peer_ = nullptr;
        }
        std::lock_guard lock(mutex_);
        PullCableLocked();
        if (opened_ != closed_)
            misuses_.push_back(std::to_string(opened_ - closed_) + " handle(s) left open");
        return misuses_;
    }

    void Unplug(int afterReports)
    {
        std::lock_guard lock(mutex_);
        if (afterReports > 0)
            unplugAfter_ = afterReports;
        else
            PullCableLocked();
    }

    void Plug()
    {
        std::lock_guard lock(mutex_);
        PlugLocked();
    }

    // The logger's answer, on its link's thread.
    void Deliver(std::string_view bytes)
    {
        std::lock_guard lock(mutex_);
        if (!plugged_)
            return;
        while (!bytes.empty()) {
            const size_t n = std::min(bytes.size(), kMaxPayload);
            TInputReport report{};
            report[0] = static_cast<uint8_t>(n);
            std::memcpy(report.data() + 1, bytes.data(), n);
            reports_.push_back(report);
            bytes.remove_prefix(n);
        }
        changed_.notify_all();
    }

    hid_device_info* Enumerate(unsigned short vendorId, unsigned short productId)
    {
        std::lock_guard lock(mutex_);
        // hidapi takes 0 as any id.
        if (!plugged_ || (vendorId != 0 && vendorId != vendorId_) || (productId != 0 && productId != productId_))
            return nullptr;
        auto* info = new hid_device_info{};
        const std::string path = Path();
        info->path = new char[path.size() + 1];
        std::memcpy(info->path, path.c_str(), path.size() + 1);
        info->vendor_id = vendorId_;
        info->product_id = productId_;
        info->bus_type = HID_API_BUS_USB;
        return info;
    }

    hid_device* OpenPath(const char* path)
    {
        std::lock_guard lock(mutex_);
        if (!plugged_ || path != Path())
            return nullptr;
        ++opened_;
        return &handles_.emplace_back(hid_device_{generation_});
    }

    int Write(hid_device* dev, const unsigned char* data, size_t length)
    {
        {
            std::lock_guard lock(mutex_);
            if (!Usable(dev, "hid_write"))
                return -1;
            if (dev->Writing > 0)
                misuses_.push_back("two hid_write calls at once");
            if (!Reaches(*dev))
                return -1;
            ++dev->Writing;
            written_.emplace_back(data, data + length);
        }
        if (length >= 2 && data[1] > 0) {
            const size_t n = std::min({size_t{data[1]}, kMaxPayload, length - 2});
            std::lock_guard lock(peerMutex_);
            if (peer_)
                peer_->FromHost(std::string_view(reinterpret_cast<const char*>(data) + 2, n));
        }
        std::lock_guard lock(mutex_);
        --dev->Writing;
        return static_cast<int>(length);
    }

    int ReadTimeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds)
    {
        std::unique_lock lock(mutex_);
        if (!Usable(dev, "hid_read_timeout"))
            return -1;
        ++dev->Reading;
        // Our layer always bounds the wait (hidapi would block on a negative time-out).
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        int result = 0;
        for (;;) {
            if (dev->Closed || !Reaches(*dev)) {
                result = -1;
                break;
            }
            const Clock::time_point now = Clock::now();
            if (!reports_.empty() && now >= nextReport_) {
                result = static_cast<int>(std::min(length, reports_.front().size()));
                std::memcpy(data, reports_.front().data(), static_cast<size_t>(result));
                reports_.pop_front();
                nextReport_ = now + kReportInterval;
                if (unplugAfter_ > 0 && --unplugAfter_ == 0)
                    PullCableLocked();
                break;
            }
            if (now >= deadline)
                break;
            changed_.wait_until(lock, reports_.empty() ? deadline : std::min(deadline, nextReport_));
        }
        --dev->Reading;
        return result;
    }

    void Close(hid_device* dev)
    {
        std::lock_guard lock(mutex_);
        if (!Usable(dev, "hid_close"))
            return;
        if (dev->Reading > 0)
            misuses_.push_back("hid_close while hid_read_timeout runs on the handle");
        if (dev->Writing > 0)
            misuses_.push_back("hid_close while hid_write runs on the handle");
        dev->Closed = true;
        ++closed_;
        changed_.notify_all();
    }

    std::vector<std::vector<uint8_t>> Written() const
    {
        std::lock_guard lock(mutex_);
        return written_;
    }

    int Opened() const
    {
        std::lock_guard lock(mutex_);
        return opened_;
    }

    int Closed() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    // These need mutex_ held.
    std::string Path() const { return "/dev/hidraw-standin-" + std::to_string(generation_); }
    bool Reaches(const hid_device& dev) const { return plugged_ && dev.Generation == generation_; }

    bool Usable(const hid_device* dev, const char* call)
    {
        if (!dev->Closed)
            return true;
        misuses_.push_back(std::string(call) + " on a closed handle");
        return false;
    }

    void PlugLocked()
    {
        plugged_ = true;
        ++generation_;
        unplugAfter_ = 0;
        reports_.clear();
        nextReport_ = Clock::now();
    }

    void PullCableLocked()
    {
        plugged_ = false;
        unplugAfter_ = 0;
        reports_.clear();
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint16_t vendorId_ = 0;
    uint16_t productId_ = 0;
    bool plugged_ = false;
    int generation_ = 0;
    int unplugAfter_ = 0;  // input reports still to hand over before the cable comes out; 0: none
    std::deque<TInputReport> reports_;
    Clock::time_point nextReport_{};
    std::list<hid_device> handles_;  // never freed: a handle stays valid to catch a use after close
    std::vector<std::vector<uint8_t>> written_;
    std::vector<std::string> misuses_;
    int opened_ = 0;
    int closed_ = 0;

    // Guards peer_ apart from the bus, so that the logger's answers can come back while a write
    // hands it the host's bytes.
    std::mutex peerMutex_;
    TSimLink* peer_ = nullptr;
};

// Lives as long as the program: hidapi's callers may hold handles past any one test's bus.
TBus& Bus()
{
    static TBus* bus = new TBus;
    return *bus;
}

}  // namespace

THidapiStandIn::THidapiStandIn(TSimLogger& sim, uint16_t vendorId, uint16_t productId)
    : link_(sim, [](const std::string& bytes) { Bus().Deliver(bytes); })
{
    Bus().Attach(&link_, vendorId, productId);
}

THidapiStandIn::~THidapiStandIn()
{
    for (const std::string& misuse : Bus().Detach())
        ADD_FAILURE() << "hidapi misused: " << misuse;
}

void THidapiStandIn::Unplug(int afterReports) { Bus().Unplug(afterReports); }

void THidapiStandIn::Plug() { Bus().Plug(); }

std::vector<std::vector<uint8_t>> THidapiStandIn::Written() const { return Bus().Written(); }

int THidapiStandIn::Opened() const { return Bus().Opened(); }

int THidapiStandIn::Closed() const { return Bus().Closed(); }

}  // namespace zkt::test

// The hidapi calls our layer makes, in place of the real library's.
extern "C" {

int hid_init(void) { return 0; }

hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    return zkt::test::Bus().Enumerate(vendor_id, product_id);
}

void hid_free_enumeration(hid_device_info* devs)
{
    while (devs) {
        hid_device_info* next = devs->next;
        delete[] devs->path;
        delete devs;
        devs = next;
    }
}

hid_device* hid_open_path(const char* path) { return zkt::test::Bus().OpenPath(path); }

int hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    return zkt::test::Bus().Write(dev, data, length);
}

int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds)
{
    return zkt::test::Bus().ReadTimeout(dev, data, length, milliseconds);
}

void hid_close(hid_device* dev) { zkt::test::Bus().Close(dev); }

}  // extern "C"
