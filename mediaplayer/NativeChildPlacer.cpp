/*
 * Keeps a native child window at its widget's place by filtering the events of the widget and of
 * each ancestor up to its window. A parent change collects the watched ancestors anew and places
 * the window. A move or show of any of them places it again.
 */
#include "NativeChildPlacer.h"

#include <QEvent>
#include <QWindow>

namespace zkt {

TNativeChildPlacer::TNativeChildPlacer(QWidget& Native) : QObject(&Native), Native(Native)
{
    Native.installEventFilter(this);
    WatchAncestors();
}

bool TNativeChildPlacer::eventFilter(QObject*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
        WatchAncestors();
        Place();
        break;
    // A hidden widget's moves reach it only when it is shown.
    case QEvent::Move:
    case QEvent::Show: Place(); break;
    default: break;
    }
    return false;
}

void TNativeChildPlacer::WatchAncestors()
{
    // Filters come off the old chain first, so a widget that left the chain no longer triggers
    // Place. QPointer skips ancestors already destroyed.
    for (const QPointer<QWidget>& ancestor : Ancestors)
        if (ancestor)
            ancestor->removeEventFilter(this);
    Ancestors.clear();
    for (QWidget* ancestor = Native.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        Ancestors.append(ancestor);
        if (ancestor->isWindow())
            break;
    }
}

void TNativeChildPlacer::Place()
{
    QWindow* own = Native.windowHandle();
    QWidget* parent = Native.nativeParentWidget();
    if (!own || !parent || Native.isWindow())
        return;
    if (parent->windowHandle() && own->parent() != parent->windowHandle())
        own->setParent(parent->windowHandle());
    const QRect place(Native.mapTo(parent, QPoint(0, 0)), Native.size());
    if (own->geometry() != place)
        own->setGeometry(place);
}

}  // namespace zkt
