#pragma once
// The viewer's actions, and the buttons that show them.

#include <QAction>
#include <QStyle>
#include <QToolButton>

#include "Named.h"

namespace zkt {

// An action with its caption, its hint ("short|long": tool tip and status tip) and icon.
inline QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                           const QIcon& icon)
{
    auto* action = Named(new QAction(icon, caption, owner), name);
    const qsizetype bar = hint.indexOf('|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    return action;
}

// The same with one of the style's standard pictures.
inline QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                           QStyle::StandardPixmap icon)
{
    return MakeAction(owner, name, caption, hint, owner->style()->standardIcon(icon));
}

// A button that shows an action is visible only while the action is, as a tool bar's buttons are.
inline void FollowVisibility(QToolButton* Button, QAction* Action)
{
    Button->setVisible(Action->isVisible());
    QObject::connect(Action, &QAction::visibleChanged, Button,
                     [Button, Action] { Button->setVisible(Action->isVisible()); });
}

}  // namespace zkt
