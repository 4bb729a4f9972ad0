#include "SComm.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <thread>

#include "LinkFixture.h"
#include "TempDir.h"

namespace zkt::test {
namespace {

using namespace std::chrono_literals;

TEST(SComm, FailedOpenRaisesNothingAndTheNextOpenWorks)
{
    TPtyPair pty;
    TSCommThread comm;
    comm.Open("/nonexistent/ttyUSB9", "", 57600, 4096);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(comm.GetLastError(), "Comm setup failed");
    EXPECT_EQ(comm.GetPortName(), "/nonexistent/ttyUSB9");

    // A rate the line cannot run at fails the set-up step and leaves the port free.
    comm.Open(pty.PortName(), "", 12345, 4096);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(comm.GetLastError(), "Comm state failed");

    comm.Open(pty.PortName(), "", 57600, 4096);
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_EQ(comm.GetPortName(), pty.PortName());
}

TEST(SComm, LineRunsAt57600EightNoneOneWithoutFlowControl)
{
    TPtyPair pty;
    TSCommThread comm;
    comm.Open(pty.PortName(), "", 57600, 4096);
    ASSERT_TRUE(comm.IsOpen());
    EXPECT_EQ(comm.CharsPerMs(), 7);

    termios t{};
    ASSERT_EQ(tcgetattr(pty.PeerFd(), &t), 0);  // the peer's end reports the port's settings
    EXPECT_EQ(cfgetospeed(&t), B57600);
    EXPECT_EQ(cfgetispeed(&t), B57600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);

    // Bytes the line discipline likes to change arrive unchanged.
    const std::string special("\r\n\x03\x04\x11\x13\x7F\xFF", 8);
    pty.Send(special);
    EXPECT_EQ(ReadBytes(comm, 8), special);
}

TEST(SComm, CharsPerMsFollowsTheRate)
{
    TPtyPair pty;
    TSCommThread comm;
    // Round(baud / 10000) + 1, halves to even.
    for (auto [baud, chars] : {std::pair{4800u, 1}, {9600u, 2}, {115200u, 13}, {57600u, 7}}) {
        comm.Open(pty.PortName(), "", baud, 4096);
        EXPECT_EQ(comm.CharsPerMs(), chars) << baud;
    }
}

TEST(SComm, PortIsForOneChannelAtATime)
{
    TPtyPair pty;
    TSCommThread first;
    TSCommThread second;
    first.Open(pty.PortName(), "", 57600, 4096);
    ASSERT_TRUE(first.IsOpen());
    second.Open(pty.PortName(), "", 57600, 4096);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.GetLastError(), "Comm setup failed");

    first.SetOpen(false);
    second.Open(pty.PortName(), "", 57600, 4096);
    EXPECT_TRUE(second.IsOpen());
}

TEST(SComm, ReleasingTheLastReferenceFreesThePort)
{
    TPtyPair pty;
    ICommChannelPtr first = std::make_shared<TSCommThread>();
    first->Open(pty.PortName(), "", 57600, 4096);
    ASSERT_TRUE(first->IsOpen());
    first.reset();
    TSCommThread second;
    second.Open(pty.PortName(), "", 57600, 4096);
    EXPECT_TRUE(second.IsOpen());
}

TEST(SComm, FullRingLeavesTheRestWithTheDriverAndWrapsInOrder)
{
    TPtyPair pty;
    TSCommThread comm;
    comm.Open(pty.PortName(), "", 57600, 4096);
    comm.SetReadTimeout(500);
    pty.Send(Pattern(5000));

    ASSERT_TRUE(WaitForInCount(comm, 4095));
    EXPECT_EQ(comm.InCount(), 4095);  // a full ring never reads as empty
    EXPECT_EQ(ReadBytes(comm, 3000), Pattern(3000));
    ASSERT_TRUE(WaitForInCount(comm, 2000));
    EXPECT_EQ(comm.InCount(), 2000);
    EXPECT_EQ(ReadBytes(comm, 2000), Pattern(2000, 3000));  // these wrap around the end
}

TEST(SComm, HangUpDuringAReadIsACommError)
{
    auto pty = std::make_unique<TPtyPair>();
    TSCommThread comm;
    comm.Open(pty->PortName(), "", 57600, 4096);
    comm.SetReadTimeout(5000);
    std::jthread cable([&] {
        std::this_thread::sleep_for(100ms);
        pty->HangUp();
    });
    EXPECT_EQ(FailureOf([&] { ReadBytes(comm, 10); }), "COMM error");
    cable.join();
    // The dead port is closed: a reopen now fails plainly instead of every use failing at once.
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(FailureOf([&] { comm.Write("x", 1, true); }), "No communication channel opened");
    comm.SetOpen(true);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(comm.GetLastError(), "Comm setup failed");

    // The channel opens again on a port that works.
    pty = std::make_unique<TPtyPair>();
    comm.Open(pty->PortName(), "", 57600, 4096);
    ASSERT_TRUE(comm.IsOpen());
    pty->Send("ok");
    EXPECT_EQ(ReadBytes(comm, 2), "ok");
}

TEST(SComm, PortListHoldsSerialPortsThatOpen)
{
    TempDir dir;
    const std::string classes = dir.File("class");
    const std::string dev = dir.File("dev");
    std::filesystem::create_directories(classes);
    std::filesystem::create_directories(dev);
    for (const char* name :
         {"ttyS0", "ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "ttyACM4", "tty1", "console", "ttyS", "ttySX", "ttyprintk"})
        std::filesystem::create_directory(classes + "/" + name);

    TPtyPair s2, s10, acm1;
    std::filesystem::create_symlink(s2.PortName(), dev + "/ttyS2");
    std::filesystem::create_symlink(s10.PortName(), dev + "/ttyS10");
    std::filesystem::create_symlink(acm1.PortName(), dev + "/ttyACM1");
    std::filesystem::create_symlink(s2.PortName(), dev + "/tty1");  // not a serial port name
    WriteFileBytes(dev + "/ttyS0", "");                             // opens, but is no terminal
    // ttyUSB0 and ttyACM4 have no device node.

    EXPECT_EQ(ListCommPorts(classes, dev),
              (std::vector<std::string>{dev + "/ttyS2", dev + "/ttyS10", dev + "/ttyACM1"}));

    // A port held by a channel is not offered.
    TSCommThread comm;
    comm.Open(dev + "/ttyS10", "", 57600, 4096);
    ASSERT_TRUE(comm.IsOpen());
    EXPECT_EQ(ListCommPorts(classes, dev), (std::vector<std::string>{dev + "/ttyS2", dev + "/ttyACM1"}));
}

}  // namespace
}  // namespace zkt::test
