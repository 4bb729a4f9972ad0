#pragma once
// Runs a handler for one kind of event of one object before the object itself sees it, so that a
// window can react to its children's events (a double-click, a resize, a context menu) without
// subclassing them. The handler returns true when it used the event up.

#include <QEvent>
#include <QObject>

#include <functional>

namespace zkt {

class TEventHook : public QObject {
public:
    using THandler = std::function<bool(QEvent*)>;

    // Lives as long as Target.
    TEventHook(QObject* Target, QEvent::Type Type, THandler Handler)
        : QObject(Target), Type(Type), Handler(std::move(Handler))
    {
        Target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == Type && Handler(e); }

private:
    QEvent::Type Type;
    THandler Handler;
};

}  // namespace zkt
