#pragma once
// What the tests of the viewer's secondary windows share: screenshots into the build's
// screenshots folder and waiting on the event loop with a generous bound.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace zkt::test {

inline bool ProcessEventsUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A window's child of type T, found by its object name.
template <class T>
T* Child(const QObject& window, const char* name)
{
    auto* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A dialog's spin edit and button, found by their object names.
inline QSpinBox* Spin(const QWidget& dialog, const char* name) { return Child<QSpinBox>(dialog, name); }
inline QPushButton* Button(const QWidget& dialog, const char* name) { return Child<QPushButton>(dialog, name); }

// Renders the window (shown) into the build's screenshots folder.
inline void Screenshot(QWidget& window, const QString& name)
{
    std::filesystem::create_directories(ZKT_SCREENSHOTS);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QString(ZKT_SCREENSHOTS) + "/" + name + ".png"));
}

}  // namespace zkt::test
