/*
 * Saves widget screenshots into the build's screenshots folder and pumps the Qt event loop until a
 * condition holds or a deadline passes.
 */
#include "ToolTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

namespace zkt::test {

void SaveScreenshot(QWidget& widget, const std::string& name)
{
    QDir().mkpath(QStringLiteral(ZKT_SCREENSHOTS));
    widget.grab().save(QStringLiteral(ZKT_SCREENSHOTS "/") + QString::fromStdString(name) + QStringLiteral(".png"));
}

bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout.count());
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each round processes events for at most 10 ms, so done() is checked often and the
        // deadline is overshot only a little.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace zkt::test
