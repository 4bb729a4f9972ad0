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

}  // namespace

void ShowErrorBox(const std::exception& e) { ShowErrorText(QString::fromUtf8(e.what())); }

bool Guarded(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox(e);
    } catch (...) {
        ShowErrorText(QStringLiteral("Unknown error"));
    }
    return false;
}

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

void GuardedLater(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        ShowExceptionLater(e);
    } catch (...) {
        ShowExceptionLater(std::runtime_error("Unknown error"));
    }
}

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
