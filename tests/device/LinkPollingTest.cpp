// The polling thread against the simulated logger: live polls, pauses, connection loss, threads.

#include "SimLinkFixture.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "Diagnostics.h"
#include "EcuCommands.h"

namespace zkt::test {
namespace {

ZKT_LINK_TEST_SUITE(LinkPolling);

size_t CountOf(const TSimLogger& sim, uint8_t cmd) { return sim.CommandsOf(cmd).size(); }

TEST_P(LinkPolling, ThreadExistsOnlyWithChannelAndActiveFlag)
{
    link.SetComm(channel);
    EXPECT_EQ(link.CommThread, nullptr);
    link.SetActive(true);
    TEcuCommThread* thread = link.CommThread.get();
    ASSERT_NE(thread, nullptr);
    link.SetActive(true);
    EXPECT_EQ(link.CommThread.get(), thread);
    link.SetComm(channel);  // the same channel: nothing happens
    EXPECT_EQ(link.CommThread.get(), thread);
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));

    // Another channel: the old thread stops before a new one polls through the new channel,
    // which opens once the old one has let the device go.
    ICommChannelPtr other = served->MakeChannel();
    other->SetReadTimeout(500);
    link.SetComm(other);
    ASSERT_NE(link.CommThread, nullptr);
    channel->SetOpen(false);
    sim.ClearCommands();
    ASSERT_TRUE(PumpUntil([&] { return !sim.CommandsOf(cmdReadLiveBlock).empty(); }));
    EXPECT_TRUE(other->IsOpen());
    link.SetComm(nullptr);
    EXPECT_EQ(link.CommThread, nullptr);
}

TEST_P(LinkPolling, IdentifiesThenPollsLiveValuesEveryPeriod)
{
    ASSERT_TRUE(Connect());
    EXPECT_EQ(controller.IdString, "ZKT R3.14");
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, cmdReadAnalog) >= 6; }));
    const std::vector<TSimCommand> live = sim.CommandsOf(cmdReadLiveBlock);
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live[0].Params, std::string("\0\0\x10\0", 4));
    EXPECT_EQ(sim.CommandsOf(cmdReadAnalog).at(0).Params, std::string("\0\x09", 2));
    EXPECT_EQ(controller.GetInputRaw(8), 108);
    EXPECT_GE(listener.Count(cfLiveValues), 5);

    // Polls start on 200 ms slot boundaries: seven of them span six slots, never less than a
    // second even when the first comes at once.
    const auto start = std::chrono::steady_clock::now();
    const size_t before = CountOf(sim, cmdReadLiveBlock);
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, cmdReadLiveBlock) >= before + 7; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
}

TEST_P(LinkPolling, NoByteReachesTheLoggerWhilePaused)
{
    ASSERT_TRUE(Connect());
    link.PauseComm();
    link.PauseComm();
    const uint64_t received = sim.BytesReceived();
    PumpFor(600ms);
    link.ResumeComm();  // one pause still in force
    PumpFor(600ms);
    EXPECT_EQ(sim.BytesReceived(), received);
    link.ResumeComm();
    ASSERT_TRUE(PumpUntil([&] { return sim.BytesReceived() > received; }));

    // SetActive(true) ends every pause; a resume without a pause only wakes the thread.
    link.PauseComm();
    link.PauseComm();
    const uint64_t paused = sim.BytesReceived();
    link.SetActive(true);
    EXPECT_FALSE(link.CommThread->IsPaused());
    ASSERT_TRUE(PumpUntil([&] { return sim.BytesReceived() > paused; }));
    link.ResumeComm();
    EXPECT_FALSE(link.CommThread->IsPaused());
}

// A pause taken while the thread waits for its reopen call: the call leaves the channel alone,
// and the thread does not touch the channel again until the pause ends (the thread sanitizer
// sees it if it does), while the pausing code opens it and uses it.
TEST_P(LinkPolling, PauseDuringReopenLeavesTheChannelToThePausingCode)
{
    link.SetComm(channel);  // not open yet: the thread's first act is a reopen call
    link.SetActive(true);
    std::this_thread::sleep_for(100ms);  // not pumped: the reopen call waits for this thread
    link.PauseComm();
    EXPECT_FALSE(channel->IsOpen());
    served->Open(*channel);
    link.SendCommand(cmdPause, {});
    const uint64_t received = sim.BytesReceived();
    PumpFor(300ms);
    EXPECT_EQ(sim.BytesReceived(), received);
    EXPECT_EQ(CommandTrace(sim), "\x2B");
    link.ResumeComm();
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));
}

// A clock that a test moves on by hand, on top of the steady one.
std::atomic<uint32_t> tickOffset = 0;
uint32_t MovedTickCount() { return SteadyTickCount() + tickOffset; }

// The 32-bit tick count wraps every 49.7 days: a slot that lies half of that in the past must
// not look like one still to come, neither to the polls nor to the identification.
TEST_P(LinkPolling, SlotsHalfATickRangeOldDoNotHoldTheThreadBack)
{
    constexpr uint32_t kHalfTheRange = (1u << 31) + 1000;  // 24.8 days and a second
    link.TickCount = MovedTickCount;
    ASSERT_TRUE(Connect());

    // Paused across it while connected: polling goes on after the resume.
    link.PauseComm();
    tickOffset += kHalfTheRange;
    link.ResumeComm();
    const size_t polls = CountOf(sim, cmdReadLiveBlock);
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, cmdReadLiveBlock) >= polls + 3; }));

    // Disconnected across it: the logger is identified again as soon as it answers.
    sim.SetFaults({.Silent = true});
    ASSERT_TRUE(PumpUntil([&] { return !controller.Connected; }));
    link.PauseComm();
    tickOffset += kHalfTheRange;
    sim.SetFaults({});
    link.ResumeComm();
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));
}

// A clock that moves in steps of 50 ms, so that the thread's waits often end inside a slot's
// boundary millisecond.
uint32_t SteppingTickCount() { return SteadyTickCount() / 50 * 50; }

// A slot whose start has come is used once: no second poll follows in the same millisecond.
TEST_P(LinkPolling, PollWhoseWaitEndsOnTheBoundaryAdvancesTheSlot)
{
    link.TickCount = SteppingTickCount;
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, cmdReadAnalog) >= 2; }));
    sim.ClearCommands();
    PumpFor(2000ms);
    EXPECT_LE(CountOf(sim, cmdReadLiveBlock), 11u);  // ten slots, one more at either end
}

// Another device's answer is no reason to ask again at once: the next request waits as long as
// an unanswered one would.
TEST_P(LinkPolling, WrongIdentityWaitsLikeASilentLogger)
{
    sim.SetIdentity("ABC R1.00");
    link.SetComm(channel);
    link.SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, cmdIdentify) >= 1; }));
    PumpFor(1500ms);
    EXPECT_LE(CountOf(sim, cmdIdentify), 5u);  // one every 500 ms read time-out
    EXPECT_FALSE(controller.Connected);
    sim.SetIdentity("ZKT R3.14");
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));
}

TEST_P(LinkPolling, SilentLoggerIsOneConnectionLossThenIdentificationAgain)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, cmdReadAnalog) >= 2; }));
    const int connections = listener.Count(cfConnection);
    link.PauseComm();  // queue two commands that cannot go out yet
    sim.SetFaults({.Silent = true});
    link.CommThread->Enqueue(cmdPause);
    link.CommThread->Enqueue(cmdUnpause);
    EXPECT_EQ(link.CommThread->QueueLength(), 2u);
    sim.ClearCommands();
    link.ResumeComm();
    ASSERT_TRUE(PumpUntil([&] { return !controller.Connected; }));
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, cmdIdentify) >= 2; }));
    EXPECT_EQ(listener.Count(cfConnection), connections + 1);
    EXPECT_EQ(link.CommThread->QueueLength(), 0u);

    sim.SetFaults({});
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));
    EXPECT_EQ(listener.Count(cfConnection), connections + 2);
}

// The reply wait is 350 ms: a logger that echoes a poll and then says nothing is given up well
// within ten times that, however loaded the machine.
TEST_P(LinkPolling, WithheldPollReplyIsALostConnectionWithinTheReplyWait)
{
    ASSERT_TRUE(Connect());
    sim.ClearCommands();
    sim.SetFaults({.WithholdReply = {cmdReadLiveBlock}});
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, cmdReadLiveBlock) >= 1; }));
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return !controller.Connected; }));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2500ms);
}

TEST_P(LinkPolling, InactiveControllerStopsAfterALoss)
{
    ASSERT_TRUE(Connect());
    link.SetActive(false);
    sim.SetFaults({.Silent = true});
    ASSERT_TRUE(PumpUntil([&] { return link.CommThread->IsPaused(); }));
    EXPECT_FALSE(controller.Connected);
    sim.SetFaults({});
    const uint64_t received = sim.BytesReceived();
    PumpFor(600ms);
    EXPECT_EQ(sim.BytesReceived(), received);
    link.SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));
}

struct TRaisingListener : IControllerListener {
    void ControllerChanged(TController&, uint8_t flags) override
    {
        if (Armed && (flags & On)) {
            Armed = false;
            throw std::runtime_error("listener failed");
        }
    }
    uint8_t On = cfLiveValues;  // the notification it raises from
    bool Armed = false;
};

TEST_P(LinkPolling, ListenerThatRaisesOnLiveValuesIsAConnectionLoss)
{
    TRaisingListener raising;
    controller.AddListener(&raising);
    ASSERT_TRUE(Connect());
    const int connections = listener.Count(cfConnection);
    raising.Armed = true;
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(cfConnection) > connections; }));
    ASSERT_TRUE(PumpUntil([&] { return controller.Connected.load(); }));
    controller.RemoveListener(&raising);
}

// The polling thread hands the connection loss to the user-interface thread, where a listener
// raises: the application's error handler shows the exception.
TEST_P(LinkPolling, ListenerRaisingOnAConnectionLossReachesTheErrorHandler)
{
    std::vector<std::string> shown;  // the handler runs on this thread, which pumps the calls
    SetExceptionHandler([&](const std::exception& e) { shown.push_back(e.what()); });
    TRaisingListener raising;
    raising.On = cfConnection;
    controller.AddListener(&raising);
    // The thread stops before the handler and the listener go, also when the test fails.
    struct TRestore {
        TControllerLink& Link;
        TController& Controller;
        TRaisingListener& Raising;
        ~TRestore()
        {
            Link.SetComm(nullptr);
            Controller.RemoveListener(&Raising);
            SetExceptionHandler(nullptr);
        }
    } restore{link, controller, raising};
    ASSERT_TRUE(Connect());
    raising.Armed = true;
    sim.SetFaults({.Silent = true});
    ASSERT_TRUE(PumpUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<std::string>{"listener failed"});
    EXPECT_FALSE(controller.Connected);
}

TEST_P(LinkPolling, SlowPollReportsTheMissedSlots)
{
    std::mutex lock;
    std::vector<std::string> lines;
    SetDebugOutputHandler([&](const std::string& line) {
        std::lock_guard guard(lock);
        lines.push_back(line);
    });
    // The thread stops before the handler and what it writes to go, also when the test fails.
    struct TRestore {
        TControllerLink& Link;
        ~TRestore()
        {
            Link.SetComm(nullptr);
            SetDebugOutputHandler(nullptr);
        }
    } restore{link};
    ASSERT_TRUE(Connect());
    // Each reply inside the 350 ms wait, together well beyond one 200 ms slot.
    sim.SetFaults({.ReplyDelayMs = {{cmdReadLiveBlock, 220}, {cmdReadAnalog, 220}}});
    const bool reported = PumpUntil([&] {
        std::lock_guard guard(lock);
        return !lines.empty();
    });
    ASSERT_TRUE(reported);
    ASSERT_EQ(lines[0].rfind("Missed gv ", 0), 0u) << lines[0];
    const int missed = std::stoi(lines[0].substr(10));
    EXPECT_GE(missed, 400);
    EXPECT_EQ(missed % 200, 0);
}

}  // namespace
}  // namespace zkt::test
