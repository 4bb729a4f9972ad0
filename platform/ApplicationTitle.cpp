/*
 * Keeps the title in a function-local static; while it is empty, Qt's application name stands in.
 */
#include "ApplicationTitle.h"

#include <QCoreApplication>

namespace zkt {

namespace {

QString& Title()
{
    static QString title;
    return title;
}

}  // namespace

void SetApplicationTitle(const QString& title) { Title() = title; }

QString ApplicationTitle() { return Title().isEmpty() ? QCoreApplication::applicationName() : Title(); }

}  // namespace zkt
