#include "LinkFixture.h"

#include <algorithm>
#include <thread>

namespace zkt::test {

THidLink::THidLink()
{
    channel_ = std::make_shared<THIDComm>(hid_);
    Reopen();
}

void THidLink::Reopen()
{
    channel_->Open("USB", "", 0x04D80339, 4096);
    channel_->SetReadTimeout(500);
}

void THidLink::Send(std::string_view bytes)
{
    // A pseudo-terminal's writer blocks while the line is full; the bus drops the reports that
    // find the ring full, as a real one does. Hand over no more than the ring has room for, so
    // that a reader held up on a loaded machine loses nothing.
    constexpr size_t kChunk = 1024;
    constexpr int kRoom = 4096 - 1;  // the ring Reopen asks for
    while (!bytes.empty()) {
        const int n = static_cast<int>(std::min(bytes.size(), kChunk));
        hid_->Drain();  // the reports queued before are in the ring now
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (channel_->InCount() > kRoom - n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        hid_->PushBytes(bytes.substr(0, static_cast<size_t>(n)));
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string THidLink::Received(size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string bytes = hid_->WrittenBytes();
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bytes = hid_->WrittenBytes();
    }
    return bytes;
}

TSerialLink::TSerialLink()
{
    channel_ = std::make_shared<TSCommThread>();
    Reopen();
}

void TSerialLink::Reopen()
{
    channel_->Open(pty_.PortName(), "", 57600, 4096);
    channel_->SetReadTimeout(500);
}

bool WaitForInCount(ICommChannel& channel, int count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (channel.InCount() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string ReadBytes(ICommChannel& channel, int count)
{
    std::string bytes(static_cast<size_t>(count), '\0');
    channel.Read(bytes.data(), count);
    return bytes;
}

std::string Pattern(size_t count, size_t first)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((first + i) % 251);
    return bytes;
}

}  // namespace zkt::test
