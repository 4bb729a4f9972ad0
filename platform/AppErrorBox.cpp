#include "AppErrorBox.h"

#include "ApplicationTitle.h"
#include "Diagnostics.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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

TAppErrorBox::TAppErrorBox()
{
    SetExceptionHandler([](const std::exception& e) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread()) {
            ShowErrorBox(e);
            return;
        }
        // The message travels by value: the exception object ends with the worker's handler.
        const QString text = QString::fromUtf8(e.what());
        QMetaObject::invokeMethod(
            app, [text] { ShowErrorText(text); }, Qt::QueuedConnection);
    });
}

TAppErrorBox::~TAppErrorBox() { SetExceptionHandler({}); }

}  // namespace zkt
