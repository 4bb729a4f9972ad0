/*
 * Tests how UiSync hands work to the thread that made it, which stands in for the user-interface
 * thread. A worker's Synchronize call waits until that thread has run the call. The thread runs
 * such calls either inside WaitUntil, which Notify wakes, or through RunPending once the wake hook
 * has signalled a posted call. An exception thrown by the call is raised again in the worker. A
 * call made on the user-interface thread itself runs at once.
 */
#include "UiSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace zkt {
namespace {

// The test's own thread plays the user-interface thread of every sync made here.

TEST(UiSync, WorkerCallsRunOnTheUiThreadWhileItWaitsForTheWorker)
{
    UiSync sync;
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> finished = false;
    int sum = 0;  // touched only on the user-interface thread
    bool allOnUi = true;
    std::thread worker([&] {
        for (int i = 1; i <= 1000; ++i)
            sync.Synchronize([&] {
                allOnUi = allOnUi && std::this_thread::get_id() == ui;
                sum += i;
            });
        finished = true;
        // Notify comes after finished is set, so the waiting thread is woken to check its
        // condition again and sees the worker done.
        sync.Notify();
    });
    sync.WaitUntil([&] { return finished.load(); });
    worker.join();
    // 1 + 2 + ... + 1000 = 1000 * 1001 / 2 = 500500, so this holds only if each of the thousand
    // calls ran exactly once.
    EXPECT_EQ(sum, 500500);
    EXPECT_TRUE(allOnUi);
}

TEST(UiSync, AnExceptionOfTheCallReachesTheWorker)
{
    UiSync sync;
    std::string caught;
    std::atomic<bool> finished = false;
    std::thread worker([&] {
        try {
            sync.Synchronize([] { throw std::range_error("listener failed"); });
        } catch (const std::range_error& e) {
            caught = e.what();
        }
        finished = true;
        sync.Notify();
    });
    sync.WaitUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_EQ(caught, "listener failed");
}

TEST(UiSync, TheWakeHookLetsAnEventLoopServeCalls)
{
    UiSync sync;
    std::atomic<int> wakes = 0;
    sync.SetWakeHook([&] { ++wakes; });
    std::atomic<bool> finished = false;
    int ran = 0;
    std::thread worker([&] {
        sync.Synchronize([&] { ++ran; });
        finished = true;
    });
    // A stand-in event loop: serve posted calls until the worker is through.
    while (!finished) {
        if (wakes > 0)
            sync.RunPending();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(ran, 1);
    EXPECT_GE(wakes, 1);
    // The one posted call has been served, so a further RunPending finds nothing queued and
    // returns false.
    EXPECT_FALSE(sync.RunPending());
}

TEST(UiSync, ACallMadeOnTheUiThreadRunsAtOnce)
{
    UiSync sync;
    bool ran = false;
    sync.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    // On the user-interface thread nothing is posted, so the call's exception goes straight to the
    // caller.
    EXPECT_THROW(sync.Synchronize([] { throw std::logic_error("x"); }), std::logic_error);
}

TEST(UiSync, MainBelongsToTheMainThread)
{
    EXPECT_TRUE(UiSync::Main().IsUiThread());
    bool onWorker = true;
    std::thread([&] { onWorker = UiSync::Main().IsUiThread(); }).join();
    EXPECT_FALSE(onWorker);
}

}  // namespace
}  // namespace zkt
