#pragma once
// A button that shows an action is visible only while the action is, as a tool bar's buttons are.

#include <QAction>
#include <QToolButton>

namespace zkt {

inline void FollowVisibility(QToolButton* Button, QAction* Action)
{
    Button->setVisible(Action->isVisible());
    QObject::connect(Action, &QAction::visibleChanged, Button, [Button, Action] { Button->setVisible(Action->isVisible()); });
}

}  // namespace zkt
