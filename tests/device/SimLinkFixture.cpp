/*
 * Helpers shared by the link tests, and the LinkTest fixture that builds a controller whose link
 * talks to a simulated logger through a served channel. The pump functions run queued
 * user-interface calls on the test's thread, which the polling thread waits on, so tests must pump
 * while a connection or exchange is in progress. SimImage writes a configuration image field by
 * field, with optional overrides for its counts so tests can damage it.
 */
#include "SimLinkFixture.h"

#include <algorithm>
#include <thread>

#include "UiSync.h"

namespace zkt::test {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // done() is checked before the deadline, so a condition that already holds returns true even
    // with a zero timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Sleeps 1 ms only when RunPending returns false; otherwise it loops at once to take the
        // next pending call.
        if (!UiSync::Main().RunPending())
            std::this_thread::sleep_for(1ms);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    // The timeout is one second longer than the duration, so the condition, not the deadline, ends
    // the pump and it returns true.
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, duration + 1s);
}

int TFlagLog::Count(uint8_t flag) const
{
    // Counts notifications sharing any bit with flag: Count(0x03) counts a notification of 0x01
    // and one of 0x02.
    return static_cast<int>(std::count_if(Flags.begin(), Flags.end(), [flag](uint8_t f) { return f & flag; }));
}

TConfigRecord TImageFields::SampleRecord()
{
    TConfigRecord r{};
    r.FrontTeeth = 1;
    r.RearTeeth = 2;
    r.FrontCircumference = 2.1f;
    r.RearCircumference = 2.2f;
    r.FrontZeroRaw = 900;
    r.RearZeroRaw = 880;
    r.AccelCal[0][0] = 600;
    r.AccelCal[0][1] = 400;
    return r;
}

namespace {
template <typename T>
void Put(std::string& out, T value)
{
    // Bytes are copied in host order, so the image is little-endian only on a little-endian host.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);  // the host is little-endian
}
}  // namespace

std::string SimImage(const TImageFields& fields)
{
    std::string rest;
    Put(rest, fields.Magic);
    rest.append(reinterpret_cast<const char*>(fields.Guid.data()), fields.Guid.size());
    Put(rest, fields.ParamCount.value_or(static_cast<uint16_t>(fields.Params.size())));
    for (float p : fields.Params)
        Put(rest, p);
    Put(rest, fields.Time);
    Put(rest, fields.RecordLength);
    rest.append(reinterpret_cast<const char*>(&fields.Record), sizeof fields.Record);
    std::string image;
    // The body is built first so the leading length can default to its size; the length field does
    // not count its own 2 bytes.
    Put(image, fields.Length.value_or(static_cast<uint16_t>(rest.size())));
    return image + rest;
}

std::string CommandTrace(const TSimLogger& sim)
{
    std::string trace;
    for (const TSimCommand& c : sim.Commands())
        trace += static_cast<char>(c.Cmd);
    return trace;
}

LinkTest::LinkTest()
    : served(ServeLogger(GetParam())), sim(served->Sim), channel(served->MakeChannel()), link(LinkOf(controller))
{
    sim.SetConfigImage(SimImage({}));
    sim.SetAnalog({100, 101, 102, 103, 104, 105, 106, 107, 108});
    channel->SetReadTimeout(500);
    controller.AddListener(&listener);
}

LinkTest::~LinkTest()
{
    // Detaches the channel from the link before the controller and the channel are destroyed,
    // which happens in reverse order of declaration.
    link.SetComm(nullptr);
}

void LinkTest::OpenChannel()
{
    served->Open(*channel);
    link.SetComm(channel);
}

bool LinkTest::Connect()
{
    link.SetComm(channel);
    link.SetActive(true);
    // Waits up to the default 10 seconds, pumping queued calls so the polling thread can finish
    // identifying the logger.
    return PumpUntil([&] { return controller.Connected.load(); });
}

}  // namespace zkt::test
