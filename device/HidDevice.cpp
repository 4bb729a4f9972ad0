/*
 * Provides the hidapi-backed controller and devices. CheckOut enumerates devices with exactly the
 * requested ids, skips paths already recorded in a mutex-guarded set, opens the first free one and
 * records its path. Each device keeps a shared pointer to its controller. Start runs a read thread
 * that polls in bounded waits until stopped or until a read fails. Destruction stops and joins
 * that thread, closes the handle and returns the path to the controller.
 */
#include "HidDevice.h"

#include <hidapi.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace zkt {
namespace {

class THidapiController;

class THidapiDevice : public IHidDevice {
public:
    // owner_ keeps the controller alive until the destructor has checked the path back in.
    THidapiDevice(hid_device* handle, std::shared_ptr<THidapiController> owner, std::string path)
        : handle_(handle), owner_(std::move(owner)), path_(std::move(path))
    {
    }
    ~THidapiDevice() override;

    void Start(TDataHandler onData, TUnplugHandler onUnplug) override
    {
        reader_ = std::thread(
            [this, onData = std::move(onData), onUnplug = std::move(onUnplug)] { ReadLoop(onData, onUnplug); });
    }

    int Write(const uint8_t* report, int length) override { return hid_write(handle_, report, length); }

private:
    void ReadLoop(const TDataHandler& onData, const TUnplugHandler& onUnplug)
    {
        // Bounded waits, so that a check-in never waits long for the thread.
        constexpr int kPollMs = 50;
        uint8_t data[64];
        // stop_ is tested between reads, so a join waits for at most one 50 ms poll plus any
        // handler still running.
        while (!stop_) {
            const int n = hid_read_timeout(handle_, data, sizeof data, kPollMs);
            // A negative read result calls the unplug handler, and the thread then ends.
            if (n < 0) {
                onUnplug();
                return;
            }
            if (n > 0)
                onData(data, n);
        }
    }

    hid_device* handle_;
    std::shared_ptr<THidapiController> owner_;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

class THidapiController : public IHidController, public std::enable_shared_from_this<THidapiController> {
public:
    // If hid_init fails, every CheckOut returns nullptr.
    THidapiController() { initialised_ = hid_init() == 0; }

    std::unique_ptr<IHidDevice> CheckOut(uint16_t vendorId, uint16_t productId) override
    {
        if (!initialised_)
            return nullptr;
        std::unique_ptr<IHidDevice> device;
        hid_device_info* list = hid_enumerate(vendorId, productId);
        for (hid_device_info* d = list; d && !device; d = d->next) {
            // hidapi takes 0 as "any id"; a check-out asks for exactly these.
            if (d->vendor_id != vendorId || d->product_id != productId || !d->path)
                continue;
            std::lock_guard lock(mutex_);
            // A path that is already checked out is skipped, so two channels do not hold the same
            // device.
            if (checkedOut_.count(d->path))
                continue;
            // If the open fails, the path is not recorded and the loop tries the next entry.
            if (hid_device* handle = hid_open_path(d->path)) {
                checkedOut_.insert(d->path);
                device = std::make_unique<THidapiDevice>(handle, shared_from_this(), d->path);
            }
        }
        hid_free_enumeration(list);
        return device;
    }

    void CheckIn(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        checkedOut_.erase(path);
    }

private:
    bool initialised_ = false;
    std::mutex mutex_;
    std::set<std::string> checkedOut_;
};

// The reader is joined before hid_close, so no read can run on a closed handle. The path is
// released only after that.
THidapiDevice::~THidapiDevice()
{
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    hid_close(handle_);
    owner_->CheckIn(path_);
}

}  // namespace

std::shared_ptr<IHidController> HidapiController()
{
    // This local static is initialised once and shared by every caller.
    static const std::shared_ptr<THidapiController> controller = std::make_shared<THidapiController>();
    return controller;
}

}  // namespace zkt
