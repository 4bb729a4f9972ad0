// The log download must add nothing noticeable to the transport: 64 pages from a simulated
// logger that answers as fast as it can, over the serial transport on a pseudo-terminal. Reports
// pages per second and the share of the download's time spent outside the transport's reads and
// writes (a write to the pseudo-terminal wakes the simulated logger and can cost as much as a read).

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "ECUClasses.h"
#include "ECUClassesLink.h"
#include "LogDownload.h"
#include "SimLogMemory.h"
#include "SimTransports.h"

namespace zkt::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Passes everything to the real channel and adds up the time its reads and writes take.
class TTimedChannel : public ICommChannel {
public:
    explicit TTimedChannel(ICommChannelPtr channel) : channel_(std::move(channel)) {}

    bool IsOpen() override { return channel_->IsOpen(); }
    void SetOpen(bool value) override { channel_->SetOpen(value); }
    int InCount() override { return channel_->InCount(); }
    std::string GetPortName() override { return channel_->GetPortName(); }
    void SetPortName(const std::string& name) override { channel_->SetPortName(name); }
    int GetTimeout2() override { return channel_->GetTimeout2(); }
    void SetTimeout2(int value) override { channel_->SetTimeout2(value); }
    int GetReadTimeout() override { return channel_->GetReadTimeout(); }
    void SetReadTimeout(int milliseconds) override { channel_->SetReadTimeout(milliseconds); }
    std::string GetLastError() override { return channel_->GetLastError(); }
    void Write(const void* buffer, int count, bool flush) override
    {
        const Clock::time_point start = Clock::now();
        channel_->Write(buffer, count, flush);
        TransportTime += Clock::now() - start;
    }
    void Open(const std::string& port, const std::string& extra, uint32_t param, int bufSize) override
    {
        channel_->Open(port, extra, param, bufSize);
    }
    void Read(void* buffer, int count) override
    {
        const Clock::time_point start = Clock::now();
        channel_->Read(buffer, count);
        TransportTime += Clock::now() - start;
    }

    Seconds TransportTime{};

private:
    ICommChannelPtr channel_;
};

void BM_DownloadPages(benchmark::State& state)
{
    constexpr int kPages = 64;
    std::unique_ptr<test::TServedLogger> served = test::ServeLogger("COM");
    test::TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(kPages * 186);
    served->Sim.SetLogMemory(memory.Bytes());
    served->Sim.SetLogStatus(memory.Status());
    ICommChannelPtr serial = served->MakeChannel();
    served->Open(*serial);
    auto timed = std::make_shared<TTimedChannel>(serial);
    TController controller;
    controller.FirmwareVersion = 314;
    TControllerLink& link = LinkOf(controller);
    link.SetComm(timed);

    Seconds total{};
    Seconds transport{};
    for (auto _ : state) {
        TLogDownload download(link);
        const Seconds transportBefore = timed->TransportTime;
        const Clock::time_point start = Clock::now();
        download.Download(false, [](const TDownloadProgress&) { return true; });
        const Seconds took = Clock::now() - start;
        state.SetIterationTime(took.count());
        total += took;
        transport += timed->TransportTime - transportBefore;
        if (download.Store()->SampleCount() != kPages * 186)
            state.SkipWithError("incomplete download");
    }
    link.SetComm(nullptr);
    state.counters["pages_per_s"] =
        benchmark::Counter(kPages * static_cast<double>(state.iterations()) / total.count());
    state.counters["outside_share"] = benchmark::Counter((total - transport).count() / total.count());
}
BENCHMARK(BM_DownloadPages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
