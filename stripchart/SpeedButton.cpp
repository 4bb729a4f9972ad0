/*
 * Passes each press and release of a tool button, with its button, modifiers and position, to
 * optional handlers. The press handler runs after the base handling and the release handler before
 * it, so before any click.
 */
#include "SpeedButton.h"

#include <QMouseEvent>

namespace zkt {

TSpeedButton::TSpeedButton(QWidget* Parent, int ATag, const QString& Hint) : QToolButton(Parent), FTag(ATag)
{
    QString tip = Hint;
    tip.replace('\r', '\n');
    setToolTip(tip);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

void TSpeedButton::mousePressEvent(QMouseEvent* e)
{
    QToolButton::mousePressEvent(e);
    if (FOnMouseDown)
        FOnMouseDown(*this, e->button(), e->modifiers(), e->position().toPoint());
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (FOnMouseUp)
        FOnMouseUp(*this, e->button(), e->modifiers(), e->position().toPoint());
    QToolButton::mouseReleaseEvent(e);
}

}  // namespace zkt
