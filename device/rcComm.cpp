/*
 * Keeps the registry of transport kinds as a list of name and factory pairs, matched without
 * regard to case, and creates channels from it. It also reads NUL-terminated text from any
 * channel, one byte at a time, through the channel's own Read.
 */
#include "rcComm.h"

#include <strings.h>

#include <chrono>
#include <vector>

namespace zkt {

ICommChannelPtr GlobalComm;

namespace {

struct TCommClass {
    std::string Kind;
    TCommChannelFactory Factory;
};

std::vector<TCommClass>& CommClassList()
{
    // Built on the first call rather than at load time, so it exists whenever a registration first
    // reaches it.
    static std::vector<TCommClass> list;
    return list;
}

const TCommClass* FindCommClass(const std::string& kind)
{
    // The first entry whose kind matches wins, and RegisterCommClass adds no second entry for a
    // name.
    for (const TCommClass& c : CommClassList())
        if (strcasecmp(c.Kind.c_str(), kind.c_str()) == 0)
            return &c;
    return nullptr;
}

constexpr int kMaxStringLength = 1024;

}  // namespace

std::string ICommChannel::ReadString(int limitMs)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline;
    std::string text;
    // One byte beyond the longest text is read, so a missing NUL costs 1025 bytes.
    for (int i = 0; i <= kMaxStringLength; ++i) {
        char c;
        Read(&c, 1);
        // The limit counts from the first byte's arrival, because Read blocks until that byte
        // comes; waiting for it is bounded only by the read time-out.
        if (i == 0)
            deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        if (c == '\0')
            return text;
        // Tested after the NUL, so a text whose terminator arrives late is still returned.
        if (limitMs > 0 && Clock::now() > deadline)
            throw ETimeOutError("Time out");
        // The 1025th byte is consumed and dropped.
        if (i < kMaxStringLength)
            text += c;
    }
    return text;
}

void RegisterCommClass(const TCommChannelFactory& factory, const std::string& kind)
{
    if (!FindCommClass(kind))
        CommClassList().push_back({kind, factory});
}

ICommChannelPtr CreateCommChannel(const std::string& kind, const std::string& port, const std::string& /*extra*/)
{
    const TCommClass* c = FindCommClass(kind);
    if (!c)
        return nullptr;
    ICommChannelPtr channel = c->Factory();
    channel->SetPortName(port);
    return channel;
}

}  // namespace zkt
