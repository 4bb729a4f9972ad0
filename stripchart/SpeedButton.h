#pragma once
// TSpeedButton: the chart's small tool button. It carries a Tag that tells its owner which
// button it is, and its mouse handlers see the modifiers and the position, which a plain click
// does not (the cursor buttons act on Ctrl held at the press).

#include <functional>
#include <utility>

#include <QToolButton>

namespace zkt {

class TSpeedButton : public QToolButton {
public:
    using TMouseHandler =
        std::function<void(TSpeedButton& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint Pos)>;
    // Hint lines are separated by a carriage return.
    TSpeedButton(QWidget* Parent, int Tag, const QString& Hint);

    int Tag() const { return FTag; }

    void SetOnMouseDown(TMouseHandler Handler) { FOnMouseDown = std::move(Handler); }
    // Runs before the click, which follows only when the button is released over itself.
    void SetOnMouseUp(TMouseHandler Handler) { FOnMouseUp = std::move(Handler); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int FTag;
    TMouseHandler FOnMouseDown;
    TMouseHandler FOnMouseUp;
};

}  // namespace zkt
