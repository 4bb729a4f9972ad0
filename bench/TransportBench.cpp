// The transports must never be what limits the link: a peer sends at the link's physical rate
// and the transport reads with Read; each run reports the peer's own rate next to the read rate.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "ECUClassesLink.h"
#include "FakeHid.h"
#include "HIDComm.h"
#include "PtyPair.h"
#include "SComm.h"

namespace zkt::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

std::string Payload(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

struct TTimes {
    double Peer = 0;  // seconds the peer took to send everything
    double Read = 0;  // seconds until Read had everything
};

// Reads count bytes through the channel while sendAll runs on its own thread; the iteration
// time is the read's.
// False when the read timed out: a report dropped on a full ring while a loaded machine held the
// reader up. That run is skipped with the reason instead of ending the whole program.
bool TimeOneRead(benchmark::State& state, ICommChannel& channel, int count, const std::function<void()>& sendAll,
                 TTimes& times)
{
    std::vector<char> buffer(static_cast<size_t>(count));
    const Clock::time_point start = Clock::now();
    Seconds peerTime{};
    std::jthread peer([&] {
        sendAll();
        peerTime = Clock::now() - start;
    });
    try {
        channel.Read(buffer.data(), count);
    } catch (const ETimeOutError& e) {
        peer.join();
        state.SkipWithError(e.what());
        return false;
    }
    const Seconds readTime = Clock::now() - start;
    peer.join();
    state.SetIterationTime(readTime.count());
    times.Peer += peerTime.count();
    times.Read += readTime.count();
    return true;
}

// The read rate next to the peer's, and their ratio (1 when the transport keeps pace).
void Report(benchmark::State& state, int count, const TTimes& times)
{
    if (state.error_occurred())
        return;
    const double bytes = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["peer_Bps"] = benchmark::Counter(bytes / times.Peer);
    state.counters["read_Bps"] = benchmark::Counter(bytes / times.Read);
    state.counters["read_to_peer"] = benchmark::Counter(times.Peer / times.Read);
}

// The fake HID device delivers one 64-byte report (63 payload bytes) per millisecond, the
// logger's USB rate; 64 KiB into the 4096-byte ring the polling thread uses.
void BM_HidThroughput(benchmark::State& state)
{
    constexpr int kCount = 64 * 1024;
    const std::string data = Payload(kCount);
    TTimes times;
    for (auto _ : state) {
        auto hid = std::make_shared<test::TFakeHid>();
        THIDComm comm(hid);
        comm.Open("USB", "", TControllerLink::kUsbDevice, TControllerLink::kRingSize);
        comm.SetReadTimeout(500);
        if (!TimeOneRead(
                state, comm, kCount,
                [&] {
                    hid->PushBytes(data);
                    hid->Drain();
                },
                times))
            break;
    }
    Report(state, kCount, times);
}
BENCHMARK(BM_HidThroughput)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The pseudo-terminal peer writes 5760 bytes per second, what 57600 baud 8N1 carries; 8 KiB.
void BM_SerialThroughput(benchmark::State& state)
{
    constexpr int kCount = 8 * 1024;
    constexpr double kLineBytesPerSecond = 5760;
    const std::string data = Payload(kCount);
    TTimes times;
    for (auto _ : state) {
        test::TPtyPair pty;
        TSCommThread comm;
        comm.Open(pty.PortName(), "", TControllerLink::kBaudRate, TControllerLink::kRingSize);
        comm.SetReadTimeout(500);
        const bool read = TimeOneRead(
            state, comm, kCount,
            [&] {
                // Each millisecond, the bytes the line has carried since the start.
                const Clock::time_point start = Clock::now();
                size_t sent = 0;
                for (Clock::time_point tick = start; sent < data.size(); tick += std::chrono::milliseconds(1)) {
                    std::this_thread::sleep_until(tick);
                    const size_t due = std::min(
                        data.size(), static_cast<size_t>(Seconds(Clock::now() - start).count() * kLineBytesPerSecond));
                    if (due > sent) {
                        pty.Send(std::string_view(data).substr(sent, due - sent));
                        sent = due;
                    }
                }
            },
            times);
        if (!read)
            break;
    }
    Report(state, kCount, times);
}
BENCHMARK(BM_SerialThroughput)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
