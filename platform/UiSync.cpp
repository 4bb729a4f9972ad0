/*
 * Workers post pointers to entries on their own stacks into a mutex-guarded queue. The
 * user-interface thread pops each entry, runs it outside the lock, then marks it done under the
 * lock. A single condition variable wakes every kind of waiter: posting workers, WaitUntil and
 * Notify.
 */
#include "UiSync.h"

namespace zkt {

namespace {
// Constructed during static initialisation, which runs on the main thread.
UiSync mainSync;
}  // namespace

UiSync::UiSync() : uiThread_(std::this_thread::get_id()) {}

UiSync& UiSync::Main() { return mainSync; }

void UiSync::Synchronize(const std::function<void()>& call)
{
    if (IsUiThread()) {
        call();
        return;
    }
    // The entry lives on the worker's stack and stays valid, because the worker returns only after
    // Done has been set.
    TCall entry{&call, nullptr};
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(&entry);
        // The hook is copied under the lock and called outside it, so it can post events without
        // holding the mutex.
        hook = wakeHook_;
    }
    changed_.notify_all();
    if (hook)
        hook();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return entry.Done; });
    if (entry.Error)
        std::rethrow_exception(entry.Error);
}

bool UiSync::RunPending()
{
    bool ran = false;
    std::unique_lock lock(mutex_);
    while (!pending_.empty()) {
        TCall* entry = pending_.front();
        pending_.pop_front();
        // The lock is released while the body runs, so the body can itself post calls or call
        // Notify.
        lock.unlock();
        try {
            (*entry->Body)();
        } catch (...) {
            entry->Error = std::current_exception();
        }
        lock.lock();
        entry->Done = true;
        changed_.notify_all();
        ran = true;
    }
    return ran;
}

void UiSync::WaitUntil(const std::function<bool()>& done)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!pending_.empty()) {
            lock.unlock();
            RunPending();
            lock.lock();
            continue;
        }
        if (done())
            return;
        changed_.wait(lock);
    }
}

void UiSync::Notify()
{
    {
        // Taking the lock and releasing it before notifying means a WaitUntil that has just tested
        // done() cannot miss this wake.
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
}

void UiSync::SetWakeHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    wakeHook_ = std::move(hook);
}

}  // namespace zkt
