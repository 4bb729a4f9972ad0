#pragma once
// A native window inside widgets that are not native (the window the player draws into) is a
// child of the nearest native window above it. Qt places it when the widget itself moves or is
// resized, but not when only the widgets around it move (a wider window centres the player's
// panel anew), nor when they move into another window: the X window would stay where it was.
// TNativeChildPlacer follows those moves and keeps the native window where its widget is.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zkt {

class TNativeChildPlacer : public QObject {
public:
    // Lives as long as Native, whose native window it keeps in place.
    explicit TNativeChildPlacer(QWidget& Native);

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    // Watches the widgets from Native's parent up to its window, which change when one of them
    // moves into another window.
    void WatchAncestors();
    // Moves the native window into the nearest native window above the widget, at its place.
    void Place();

    QWidget& Native;
    QList<QPointer<QWidget>> Ancestors;
};

}  // namespace zkt
