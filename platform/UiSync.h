#pragma once
// Synchronous calls from a worker thread to the user-interface thread.
//
// A worker posts a call and blocks until the user-interface thread has run it; an exception the
// call raises is rethrown in the worker. The user-interface thread runs pending calls from its
// event loop (woken through the wake hook) and also whenever it waits for a worker, through
// WaitUntil: a user-interface thread that blocked without serving calls would deadlock with a
// worker that is itself blocked in a call.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace zkt {

class UiSync {
public:
    // The constructing thread is the user-interface thread.
    UiSync();
    UiSync(const UiSync&) = delete;
    UiSync& operator=(const UiSync&) = delete;

    // The program's instance, made during start-up on the main thread.
    static UiSync& Main();

    bool IsUiThread() const { return std::this_thread::get_id() == uiThread_; }

    // Runs call on the user-interface thread and returns when it has run, rethrowing what it
    // raised. On the user-interface thread itself the call runs at once.
    void Synchronize(const std::function<void()>& call);

    // User-interface thread: runs every call posted so far; returns whether any ran.
    bool RunPending();

    // User-interface thread: returns once done() holds, running posted calls meanwhile. done() is
    // tested under the sync's lock: a worker that changes what it tests calls Notify afterwards.
    void WaitUntil(const std::function<bool()>& done);

    // Wakes WaitUntil to test its condition again.
    void Notify();

    // Called on the posting thread whenever a call is posted, so that an event loop can arrange
    // for RunPending to run on the user-interface thread.
    void SetWakeHook(std::function<void()> hook);

private:
    struct TCall {
        const std::function<void()>* Body;
        std::exception_ptr Error;
        bool Done = false;
    };

    std::thread::id uiThread_;
    std::mutex mutex_;
    std::condition_variable changed_;  // a call was posted or finished, or Notify
    std::deque<TCall*> pending_;
    std::function<void()> wakeHook_;
};

}  // namespace zkt
