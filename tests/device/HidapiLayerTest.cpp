// Our hidapi layer under the USB transport, making its real calls into the stand-in hidapi that
// this program links ahead of the real library, against the simulated logger: finding the
// logger, whole reports both ways, time-outs, unplug and re-plug, and the reader joined before
// every close.

#include <gtest/gtest.h>

#include <thread>

#include "EcuCommands.h"
#include "HidapiStandIn.h"
#include "LinkFixture.h"
#include "SimLinkFixture.h"

namespace zkt::test {
namespace {

constexpr uint32_t kLogger = TControllerLink::kUsbDevice;
constexpr int kRing = TControllerLink::kRingSize;

void OpenAsThePollingThread(ICommChannel& comm)
{
    comm.Open("USB", "", kLogger, kRing);
    comm.SetReadTimeout(500);
}

// A configuration image of 4002 bytes, so that its reply takes 64 input reports.
std::string LongImage() { return std::string("\xA0\x0F", 2) + Pattern(4000); }

TEST(LinkHidapiIds, TheLoggerIsFoundOnlyByItsExactIds)
{
    struct Case {
        const char* Name;
        uint16_t VendorId;
        uint16_t ProductId;
        bool Plugged;
        bool NeverOpened;  // the channel opens with the ids it holds: none yet
        bool Found;
    };
    const Case cases[] = {
        {"the logger", 0x04D8, 0x0339, true, false, true},
        {"another product of the vendor", 0x04D8, 0x033A, true, false, false},
        {"another vendor", 0x04D9, 0x0339, true, false, false},
        {"no device", 0x04D8, 0x0339, false, false, false},
        {"ids 0, which hidapi takes as any", 0x04D8, 0x0339, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSimLogger sim;
        THidapiStandIn bus(sim, c.VendorId, c.ProductId);
        if (!c.Plugged)
            bus.Unplug();
        THIDComm comm;
        const std::string failure =
            FailureOf([&] { c.NeverOpened ? comm.SetOpen(true) : OpenAsThePollingThread(comm); });
        EXPECT_EQ(failure, c.Found ? "no exception" : "No device found");
        EXPECT_EQ(comm.IsOpen(), c.Found);
        EXPECT_EQ(bus.Opened(), c.Found ? 1 : 0);
    }

    // One channel at a time holds the logger.
    TSimLogger sim;
    THidapiStandIn bus(sim);
    THIDComm first;
    THIDComm second;
    OpenAsThePollingThread(first);
    EXPECT_EQ(FailureOf([&] { OpenAsThePollingThread(second); }), "No device found");
    first.SetOpen(false);
    OpenAsThePollingThread(second);
    EXPECT_EQ(RequestIdentification(second), "ZKT R3.14");
}

class LinkHidapi : public testing::Test {
protected:
    TSimLogger sim;
    THidapiStandIn bus{sim};
    THIDComm comm;  // over the program's hidapi controller, which reaches the stand-in
};

TEST_F(LinkHidapi, IdentificationAndCommandsTravelInWholeReports)
{
    const std::string image = LongImage();
    sim.SetConfigImage(image);
    OpenAsThePollingThread(comm);
    EXPECT_EQ(RequestIdentification(comm), "ZKT R3.14");

    // 18 parameter bytes: three chunks, each acknowledged by its echo.
    const std::string setup = std::string("\x10\x00", 2) + Pattern(16, 100);
    SendEchoedCommand(comm, cmdWriteLogSetup, std::span(reinterpret_cast<const uint8_t*>(setup.data()), setup.size()));
    const std::vector<TSimCommand> written = sim.CommandsOf(cmdWriteLogSetup);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].Params, setup);
    EXPECT_EQ(written[0].Echoes, 3);

    // A reply of 64 input reports, paced at one a millisecond.
    SendEchoedCommand(comm, cmdReadConfigImage, {});
    EXPECT_EQ(ReadBytes(comm, static_cast<int>(image.size())), image);

    // Each a whole 65-byte report: report id 0, the payload length, the payload.
    std::vector<int> lengths;
    std::string stream;
    for (const std::vector<uint8_t>& report : bus.Written()) {
        ASSERT_EQ(report.size(), 65u);
        EXPECT_EQ(report[0], 0);
        lengths.push_back(report[1]);
        stream.append(report.begin() + 2, report.begin() + 2 + report[1]);
    }
    EXPECT_EQ(lengths, (std::vector<int>{1, 9, 8, 2, 1}));
    EXPECT_EQ(stream, std::string(1, '\0') + "\x20" + setup + "\x32");
}

TEST_F(LinkHidapi, WithheldReplyIsATimeOutOnUsb)
{
    OpenAsThePollingThread(comm);
    sim.SetFaults({.WithholdReply = {cmdReadLogSetup}});
    const uint8_t length[] = {16, 0};
    SendEchoedCommand(comm, cmdReadLogSetup, length);
    EXPECT_EQ(FailureOf([&] { ReadBytes(comm, 16); }), "Time out on USB");
    EXPECT_EQ(comm.GetLastError(), "Time out on USB");
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_EQ(RequestIdentification(comm), "ZKT R3.14");
}

TEST_F(LinkHidapi, UnplugInTheMiddleOfAReplyClosesTheChannelUntilTheReplug)
{
    const std::string image = LongImage();
    sim.SetConfigImage(image);
    OpenAsThePollingThread(comm);
    bus.Unplug(10);  // after ten of the reply's 64 reports, echo included
    SendEchoedCommand(comm, cmdReadConfigImage, {});
    std::string reply(image.size(), '\0');
    // A read under way when the unplug comes takes what arrived and then times out; a read that
    // starts after it (a loaded machine) finds the channel closed. Neither reads past the unplug.
    const std::string failure = FailureOf([&] { comm.Read(reply.data(), static_cast<int>(reply.size())); });
    if (failure == "Time out on USB")
        EXPECT_EQ(reply.substr(0, 500), image.substr(0, 500));
    else
        EXPECT_EQ(failure, "No device connected");
    EXPECT_EQ(reply.substr(700), std::string(image.size() - 700, '\0'));

    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(FailureOf([&] { comm.Write("x", 1, true); }), "No device connected");
    EXPECT_EQ(bus.Closed(), 1);
    EXPECT_EQ(FailureOf([&] { OpenAsThePollingThread(comm); }), "No device found");

    bus.Plug();
    OpenAsThePollingThread(comm);
    EXPECT_EQ(RequestIdentification(comm), "ZKT R3.14");
    EXPECT_EQ(bus.Opened(), 2);
}

// The stand-in fails the test on a close while the read thread is inside hid_read_timeout.
TEST_F(LinkHidapi, TheReaderIsJoinedBeforeEveryClose)
{
    for (int i = 0; i < 10; ++i) {
        OpenAsThePollingThread(comm);
        std::this_thread::sleep_for(5ms);  // the reader waits for a report now
        OpenAsThePollingThread(comm);      // an open closes the device first
        std::this_thread::sleep_for(5ms);
        comm.SetOpen(false);
    }
    auto released = std::make_shared<THIDComm>();
    OpenAsThePollingThread(*released);
    std::this_thread::sleep_for(5ms);
    released.reset();
    EXPECT_EQ(bus.Opened(), 21);
    EXPECT_EQ(bus.Closed(), 21);
}

TEST_F(LinkHidapi, PollingFindsTheLoggerAgainAfterItIsPluggedBackIn)
{
    sim.SetConfigImage(SimImage({}));
    TController controller;
    TControllerLink& link = LinkOf(controller);
    auto channel = std::make_shared<THIDComm>();
    channel->SetReadTimeout(500);
    link.SetComm(channel);
    link.SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));
    ASSERT_TRUE(PumpUntil([&] { return sim.CommandsOf(cmdReadAnalog).size() >= 2; }));

    bus.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !controller.Connected; }));
    PumpFor(700ms);  // reopening fails meanwhile
    EXPECT_FALSE(channel->IsOpen());

    bus.Plug();
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));
    link.SetComm(nullptr);
}

}  // namespace
}  // namespace zkt::test
