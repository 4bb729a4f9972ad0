#pragma once
// The polling thread of a controller: keeps the channel open and identifies the logger while it
// is not connected, then reads the live block and the analog values every 200 ms and sends
// queued commands between the polls. Results reach the controller only through synchronous calls
// run on the user-interface thread. Code that needs the channel for a sequence of its own pauses
// the thread with a counted pause.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "ECUTypes.h"
#include "EcuCommands.h"
#include "UiSync.h"
#include "rcComm.h"

namespace zkt {

class TController;
class TControllerLink;

// A millisecond tick count in 32 bits, which wraps around: only the difference of two readings
// means anything.
using TTickSource = uint32_t (*)();
uint32_t SteadyTickCount();

class TEcuCommThread {
public:
    static constexpr int kPollPeriodMs = 200;
    static constexpr int kReplyWaitMs = 350;
    static constexpr int kReopenPauseMs = 500;
    static constexpr int kMaxInputs = 16;  // the largest channel table of the device models
    // The logger's 16-bit pulse timer counts 100 us units: it wraps every 6553.6 ms.
    static constexpr uint32_t kPulseTimerSpanMs = 6553;

    // Starts the thread, which then waits for the wake event. Made on the user-interface thread
    // of ui, which the thread's synchronous calls go to.
    TEcuCommThread(TControllerLink& link, ICommChannelPtr comm, UiSync& ui);
    // Requests termination and waits until the thread has ended, running its pending calls.
    ~TEcuCommThread();
    TEcuCommThread(const TEcuCommThread&) = delete;
    TEcuCommThread& operator=(const TEcuCommThread&) = delete;

    // Adds a pause and returns once the thread no longer uses the channel.
    void BeginPause();
    // Ends a pause; the last one wakes the thread.
    void EndPause();
    bool IsPaused() const { return PauseCount > 0; }
    // Ends every pause and wakes the thread.
    void Restart();

    // Queues cmd with a copy of the controller's staged parameter bytes, and empties the stage.
    void Enqueue(uint8_t cmd);
    // Queued commands not yet sent.
    size_t QueueLength() const;

private:
    // A pause came into force before an exchange: the cycle ends there.
    struct EPaused {};

    void Execute();
    void SetThreadName();
    void WaitForWake();
    void Wake();
    void SetIdle();
    // Sleeps, or less when termination is requested meanwhile.
    void Sleep(int milliseconds);
    void CheckPause();
    // Milliseconds from tick to now; negative while tick lies ahead.
    int32_t Since(uint32_t tick) const { return static_cast<int32_t>(TickCount() - tick); }

    void RunCycle();
    // Opens the channel when needed and identifies the logger.
    void IdentifyCycle();
    // One poll at the next slot boundary; a failure is a connection loss.
    void PollCycle();

    // Ends a log access that a download could not end, when the link lost it.
    void EndOpenLogAccess();
    void ProcessQueue();
    bool QueueHasRecord() const;
    void SendRecord(const TCommRecord& record);
    void Transact(const TCommRecord& record, void* reply, int length);

    // Run on the user-interface thread.
    void SyncReopen();
    void SyncIdentify();
    void SyncLiveValues();
    void SyncConnectionLost();
    void Synchronize(void (TEcuCommThread::*procedure)());

    TControllerLink& Link;
    TController& Controller;
    ICommChannelPtr Comm;
    UiSync& Ui;
    const TTickSource TickCount;

    std::vector<TCommRecord> Queue;
    mutable std::shared_mutex QueueLock;
    // The thread does not use the channel: it waits for the wake event or for a synchronous
    // call, or has ended.
    std::atomic<bool> Idle = false;
    std::atomic<int> PauseCount = 0;  // written on the user-interface thread only
    std::atomic<bool> Terminated = false;
    std::atomic<bool> Ended = false;

    std::mutex WakeLock;
    std::condition_variable WakeEvent;
    bool WakeSignalled = false;  // manual reset; guarded by WakeLock

    TLiveBlock LiveBuffer{};
    uint16_t AnalogBuffer[kMaxInputs]{};
    // The size of the channel table, taken on the user-interface thread at each synchronous call.
    int InputCount = 0;
    // The slot clock and the start of the last poll slot, in 32-bit milliseconds that wrap.
    uint32_t SlotClock = 0;
    uint32_t LastSlot = 0;
    std::string IdText;  // the identification text handed to SyncIdentify
    // When the last live block was read (not valid after a pause of polling), and whether the one
    // in LiveBuffer came after a pause or longer after the last than the pulse timer spans.
    uint32_t LastLiveTick = 0;
    bool LiveTickValid = false;
    bool LiveGap = false;

    std::thread Thread;
};

}  // namespace zkt
