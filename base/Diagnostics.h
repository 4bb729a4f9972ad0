#pragma once
// Where the programs' own diagnostics go: exceptions that a procedure run for a worker thread
// shows to the user instead of raising, and lines for the debugger output. Both go to the
// standard error stream until the program installs its own handler (the windows put exceptions
// into the application's error box). Handlers may be called from any thread.

#include <exception>
#include <functional>
#include <string>

namespace zkt {

using TExceptionHandler = std::function<void(const std::exception& e)>;
using TDebugOutputHandler = std::function<void(const std::string& line)>;

void ShowException(const std::exception& e);
void SetExceptionHandler(TExceptionHandler handler);

void DebugOutput(const std::string& line);
void SetDebugOutputHandler(TDebugOutputHandler handler);

}  // namespace zkt
