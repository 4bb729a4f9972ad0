#include "AppErrorBox.h"

#include "ApplicationTitle.h"
#include "Diagnostics.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <stdexcept>
#include <string>

namespace zkt {

namespace {

void ShowErrorText(const QString& text)
{
    Prompter().Message(nullptr, QMessageBox::Critical, ApplicationTitle(), text);
}

// Runs body; what it raises goes to show. Whether body ended normally.
bool RunShowing(const std::function<void()>& body, void (*show)(const std::exception&))
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        show(e);
    } catch (...) {
        show(std::runtime_error("Unknown error"));
    }
    return false;
}

}  // namespace

void ShowErrorBox(const std::exception& e) { ShowErrorText(QString::fromUtf8(e.what())); }

bool Guarded(const std::function<void()>& body) { return RunShowing(body, ShowErrorBox); }

void ShowExceptionLater(const std::exception& e)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        ShowException(e);  // no event loop to come back to
        return;
    }
    // The message travels by value: the exception object ends with the handler that caught it.
    const std::string text = e.what();
    QMetaObject::invokeMethod(
        app, [text] { ShowException(std::runtime_error(text)); }, Qt::QueuedConnection);
}

void GuardedLater(const std::function<void()>& body) { RunShowing(body, ShowExceptionLater); }

TAppErrorBox::TAppErrorBox()
{
    SetExceptionHandler([](const std::exception& e) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            ShowErrorBox(e);
        else
            ShowExceptionLater(e);
    });
}

TAppErrorBox::~TAppErrorBox() { SetExceptionHandler({}); }

}  // namespace zkt
