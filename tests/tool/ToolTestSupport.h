#pragma once
// Helpers of the tool's window tests.

#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

namespace zkt::test {

// Renders the widget into the build's screenshots folder as <name>.png.
void SaveScreenshot(QWidget& widget, const std::string& name);

// Runs the event loop until done() holds; false after the timeout.
bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(15));

// Runs the event loop for a while: what a window sends meanwhile reaches the logger.
inline void ProcessFor(std::chrono::milliseconds duration)
{
    ProcessUntil([] { return false; }, duration);
}

}  // namespace zkt::test
