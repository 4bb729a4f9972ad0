/*
 * Keeps one exception handler and one debug-output handler behind a shared mutex. Installing
 * replaces a handler; emitting copies the current one under the lock, then calls it, or writes to
 * standard error when none is set.
 */
#include "Diagnostics.h"

#include <iostream>
#include <mutex>

namespace zkt {

namespace {

std::mutex handlersLock;
TExceptionHandler exceptionHandler;
TDebugOutputHandler debugOutputHandler;

// Calls the installed handler outside the lock, or writes the text to standard error.
template <typename Handler, typename Arg>
void Emit(const Handler& installed, const Arg& arg, const char* text)
{
    // The handler is copied so that it runs unlocked. A handler that itself emits or installs does
    // not deadlock, and an Install on another thread cannot destroy the function while it runs.
    std::unique_lock lock(handlersLock);
    Handler handler = installed;
    lock.unlock();
    if (handler)
        handler(arg);
    else
        std::cerr << text << '\n';
}

template <typename Handler>
void Install(Handler& installed, Handler handler)
{
    std::lock_guard lock(handlersLock);
    installed = std::move(handler);
}

}  // namespace

void ShowException(const std::exception& e) { Emit(exceptionHandler, e, e.what()); }

void SetExceptionHandler(TExceptionHandler handler) { Install(exceptionHandler, std::move(handler)); }

void DebugOutput(const std::string& line) { Emit(debugOutputHandler, line, line.c_str()); }

void SetDebugOutputHandler(TDebugOutputHandler handler) { Install(debugOutputHandler, std::move(handler)); }

}  // namespace zkt
