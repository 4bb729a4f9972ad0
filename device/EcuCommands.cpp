#include "EcuCommands.h"

#include <algorithm>
#include <chrono>

namespace zkt {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineOf(ICommChannel& comm)
{
    return Clock::now() + std::chrono::milliseconds(comm.GetReadTimeout());
}

}  // namespace

void DrainInput(ICommChannel& comm)
{
    const auto deadline = DeadlineOf(comm);
    uint8_t scrap[256];
    for (int waiting = comm.InCount(); waiting > 0 && Clock::now() < deadline; waiting = comm.InCount())
        comm.Read(scrap, std::min<int>(waiting, sizeof scrap));
}

void SendEchoedCommand(ICommChannel& comm, uint8_t cmd, std::span<const uint8_t> params)
{
    constexpr size_t kChunk = 8;
    DrainInput(comm);
    comm.Write(&cmd, 1, false);
    size_t sent = 0;
    do {
        const size_t chunk = std::min(kChunk, params.size() - sent);
        if (chunk > 0)
            comm.Write(params.data() + sent, static_cast<int>(chunk), false);
        sent += chunk;
        // Wait for the echo; a peer that keeps sending other bytes must not hold us for ever.
        const auto deadline = DeadlineOf(comm);
        for (uint8_t echo = static_cast<uint8_t>(~cmd); echo != cmd;) {
            comm.Read(&echo, 1);
            if (echo != cmd && Clock::now() > deadline)
                throw ETimeOutError("Time out");
        }
    } while (sent < params.size());
}

std::string RequestIdentification(ICommChannel& comm)
{
    const uint8_t cmd = cmdIdentify;
    DrainInput(comm);
    comm.Write(&cmd, 1, false);
    // The text comes at once; another device that keeps trickling bytes must not hold us long.
    return comm.ReadString(comm.GetReadTimeout());
}

}  // namespace zkt
