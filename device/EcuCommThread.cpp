#include "EcuCommThread.h"

#include <pthread.h>

#include <chrono>

#include "Diagnostics.h"
#include "ECUClasses.h"
#include "ECUClassesLink.h"

namespace zkt {

uint32_t SteadyTickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TEcuCommThread::TEcuCommThread(TControllerLink& link, ICommChannelPtr comm, UiSync& ui)
    : Link(link),
      Controller(link.Controller),
      Comm(std::move(comm)),
      Ui(ui),
      TickCount(link.TickCount),
      InputCount(Controller.InputCount())
{
    Thread = std::thread([this] { Execute(); });
}

TEcuCommThread::~TEcuCommThread()
{
    Terminated = true;
    Wake();
    // Every synchronous procedure does nothing once termination is requested, so serving the
    // thread's pending calls lets it run to its end.
    Ui.WaitUntil([this] { return Ended.load(); });
    Thread.join();
}

void TEcuCommThread::BeginPause()
{
    ++PauseCount;
    Ui.WaitUntil([this] { return Idle.load(); });
}

void TEcuCommThread::EndPause()
{
    if (--PauseCount <= 0) {
        PauseCount = 0;
        Wake();
    }
}

void TEcuCommThread::Restart()
{
    PauseCount = 0;
    Wake();
}

void TEcuCommThread::Enqueue(uint8_t cmd)
{
    TCommRecord record{Link.TakeParams(), cmd};
    std::unique_lock lock(QueueLock);
    Queue.push_back(std::move(record));
}

size_t TEcuCommThread::QueueLength() const
{
    std::shared_lock lock(QueueLock);
    return Queue.size();
}

void TEcuCommThread::Wake()
{
    {
        std::lock_guard lock(WakeLock);
        WakeSignalled = true;
    }
    WakeEvent.notify_all();
}

void TEcuCommThread::WaitForWake()
{
    SetIdle();
    std::unique_lock lock(WakeLock);
    WakeEvent.wait(lock, [this] { return WakeSignalled; });
    Idle = false;
    WakeSignalled = false;
}

void TEcuCommThread::SetIdle()
{
    Idle = true;
    Ui.Notify();
}

void TEcuCommThread::Sleep(int milliseconds)
{
    std::unique_lock lock(WakeLock);
    WakeEvent.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return Terminated.load(); });
}

void TEcuCommThread::SetThreadName()
{
    pthread_setname_np(pthread_self(), "Ecu Comm Thread");  // for debuggers; a failure does not matter
}

void TEcuCommThread::CheckPause()
{
    if (PauseCount > 0)
        throw EPaused{};
}

void TEcuCommThread::Execute()
{
    SetThreadName();
    SlotClock = TickCount();
    LastSlot = SlotClock - kPollPeriodMs;
    while (!Terminated) {
        WaitForWake();
        // The 8-bit pulse counters may have wrapped while polling stood still, however briefly:
        // the first block afterwards only takes the reference.
        LiveTickValid = false;
        while (!Terminated && PauseCount == 0) {
            try {
                RunCycle();
            } catch (const EPaused&) {
                // Back to the wake event until the pause ends.
            }
        }
    }
    SetIdle();
    Ended = true;
    Ui.Notify();
}

void TEcuCommThread::RunCycle()
{
    if (!Controller.Connected) {
        IdentifyCycle();
        if (Terminated || !Controller.Connected)
            return;
    }
    PollCycle();
}

void TEcuCommThread::IdentifyCycle()
{
    if (!Comm->IsOpen()) {
        Synchronize(&TEcuCommThread::SyncReopen);
        if (Terminated)
            return;
        // A pause taken while the call waited owns the channel now: not even a look at it.
        CheckPause();
        if (!Comm->IsOpen()) {
            Sleep(kReopenPauseMs);
            return;
        }
    }
    // The first request after a connection loss waits for the end of the last poll slot. The time
    // passed is an unsigned difference: a slot long past never looks like one still to come.
    while (!Terminated && TickCount() - LastSlot < uint32_t{kPollPeriodMs})
        Sleep(50);
    CheckPause();
    try {
        EndOpenLogAccess();
        IdText = RequestIdentification(*Comm);
    } catch (const std::exception&) {
        return;  // no answer: ask again at once
    }
    Synchronize(&TEcuCommThread::SyncIdentify);
    SlotClock = TickCount();
    // Another device answered: ask again no sooner than an unanswered request would have.
    if (!Terminated && !Controller.Connected && !IsLoggerIdentity(IdText))
        Sleep(Comm->GetReadTimeout());
}

void TEcuCommThread::PollCycle()
{
    try {
        EndOpenLogAccess();
        ProcessQueue();
        // A boundary more than a slot ahead is one that the tick count wrapped past during a
        // long pause: the slots start afresh from now.
        if (Since(SlotClock) < -kPollPeriodMs)
            SlotClock = TickCount();
        LastSlot = SlotClock;
        while (Since(SlotClock) < 0) {
            if (QueueHasRecord())
                ProcessQueue();
            else
                Sleep(20);
        }
        // A slot whose start has come is used now; the next one waits.
        while (Since(SlotClock) >= 0)
            SlotClock += kPollPeriodMs;
        const int32_t slot = static_cast<int32_t>(SlotClock - LastSlot);
        if (slot > kPollPeriodMs)
            DebugOutput("Missed gv " + std::to_string(slot));

        static constexpr uint8_t liveRequest[] = {0, 0, sizeof(TLiveBlock), 0};  // address 0, length 16
        Transact({{std::begin(liveRequest), std::end(liveRequest)}, cmdReadLiveBlock}, &LiveBuffer, sizeof LiveBuffer);
        // The pulse timer difference against a block from longer ago than the timer spans has
        // wrapped, as may the pulse counters after a pause: the block may only serve as the
        // reference.
        const uint32_t liveTick = TickCount();
        LiveGap = !LiveTickValid || liveTick - LastLiveTick >= kPulseTimerSpanMs;
        LastLiveTick = liveTick;
        LiveTickValid = true;
        ProcessQueue();
        const int inputs = std::min(InputCount, kMaxInputs);
        Transact({{0, static_cast<uint8_t>(inputs)}, cmdReadAnalog}, AnalogBuffer, 2 * inputs);
        if (Terminated)
            return;
        Synchronize(&TEcuCommThread::SyncLiveValues);
        if (Terminated)
            return;
        ProcessQueue();
    } catch (const EPaused&) {
        throw;
    } catch (const std::exception&) {
        if (!Terminated) {
            Controller.Connected = false;
            Synchronize(&TEcuCommThread::SyncConnectionLost);
        }
    }
}

// A download that lost the link may have left the logger in log access: that ends before any
// other exchange.
void TEcuCommThread::EndOpenLogAccess()
{
    if (!Link.LogAccessOpen)
        return;
    CheckPause();
    SendEchoedCommand(*Comm, cmdEndLogAccess, {});
    Link.LogAccessOpen = false;
}

void TEcuCommThread::ProcessQueue()
{
    for (;;) {
        TCommRecord record;
        {
            std::shared_lock lock(QueueLock);
            if (Queue.empty())
                return;
            record = Queue.front();
        }
        SendRecord(record);
        std::unique_lock lock(QueueLock);
        if (!Queue.empty())
            Queue.erase(Queue.begin());
    }
}

bool TEcuCommThread::QueueHasRecord() const { return QueueLength() > 0; }

void TEcuCommThread::SendRecord(const TCommRecord& record)
{
    CheckPause();
    SendEchoedCommand(*Comm, record.Cmd, record.Data);
}

void TEcuCommThread::Transact(const TCommRecord& record, void* reply, int length)
{
    SendRecord(record);
    if (length > 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(length / 5));
    // Wait for the whole reply without sleeping: it is due within a few milliseconds.
    const uint32_t start = TickCount();
    while (Comm->InCount() < length) {
        if (Since(start) > kReplyWaitMs)
            throw ETimeOutError("Time out");
        std::this_thread::yield();
    }
    Comm->Read(reply, length);
}

// The thread counts as idle while the user-interface thread runs the procedure for it, so that
// a pause taken meanwhile (a burn started by the identification) comes into force at once.
void TEcuCommThread::Synchronize(void (TEcuCommThread::*procedure)())
{
    SetIdle();
    Ui.Synchronize([this, procedure] { (this->*procedure)(); });
}

void TEcuCommThread::SyncReopen()
{
    if (!Terminated && !IsPaused()) {
        try {
            if (Comm->IsUsb())
                Comm->Open("USB", "", TControllerLink::kUsbDevice, TControllerLink::kRingSize);
            else
                Comm->Open(Comm->GetPortName(), "", TControllerLink::kBaudRate, TControllerLink::kRingSize);
        } catch (const std::exception&) {
            // Not there yet: the thread tries again after a pause.
        }
    }
    // Also when paused: the thread runs on from here, so a pause taken after this call must wait
    // until it is idle again.
    Idle = false;
}

void TEcuCommThread::SyncIdentify()
{
    if (Terminated)
        return;
    Controller.IdString = IdText;
    try {
        if (!IsPaused())
            Link.Identify();
    } catch (const std::exception& e) {
        ShowException(e);
    }
    InputCount = Controller.InputCount();
    Idle = false;
}

void TEcuCommThread::SyncLiveValues()
{
    if (Terminated)
        return;
    if (LiveGap)
        Controller.SpeedStateValid = false;
    const size_t count = std::min<size_t>(Controller.Inputs.size(), kMaxInputs);
    Controller.UpdateLiveValues(LiveBuffer, std::span<const uint16_t>(AnalogBuffer, count));
    InputCount = Controller.InputCount();
    Idle = false;
}

void TEcuCommThread::SyncConnectionLost()
{
    if (Terminated)
        return;
    try {
        {
            std::unique_lock lock(QueueLock);
            Queue.clear();
        }
        Controller.Connected = false;
        // An inactive controller stops polling after a loss.
        if (!Controller.Active)
            ++PauseCount;
        Controller.Notify(cfConnection);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    Idle = false;
}

}  // namespace zkt
