#pragma once
// TDataPanel (panData): the data panel at the right edge of the viewer's main window. It shows
// the cursor's time and the values of its sample, the triggers the decoder discarded and the
// event lists of the shown range. Undocked it lies over the chart's right end and slides out
// when the pointer reaches its edge (back when the pointer enters the chart); docked it stands
// beside the chart.

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>

#include "ECUClasses.h"
#include "RunDisplay.h"

class QAction;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace zkt {

class TDataPanel : public QWidget {
public:
    // ViewData docks the panel into DockLayout, HideData undocks it; undocked it lies at the right
    // edge of Container's parent, from the top to the bottom of Container.
    TDataPanel(QAction& ViewData, QAction& HideData, QWidget& Container, QBoxLayout& DockLayout);

    // The range just shown: discarded triggers and event lists.
    void ShowRange(const TRunView& View);
    // The cursor on chart sample Index at Seconds; Controller holds that sample decoded.
    void ShowCursor(const TRunView& View, int32_t Index, double Seconds, TController& Controller);
    // Nothing shown, as at start: empty lists, values and cursor time, the lists' captions
    // without a count.
    void Clear();

    bool Docked() const;
    // Undocked: at the right edge of the container's parent, from the container's top to its
    // bottom (done by itself whenever the container moves or changes size).
    void Place();
    // Undocked and slid out (fully visible).
    bool SlidOut() const { return Shown; }
    // Slides the undocked panel out or back over 500 ms.
    void Slide(bool Out);

    // A double-click on an event line: the event's start time, in seconds on the chart.
    std::function<void(double Seconds)> OnEventChosen;
    // Left or Right while the cursor-time button has the focus (Ctrl held: Ctrl).
    std::function<void(bool Left, bool Ctrl)> OnArrowKey;

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;

private:
    void CreateWidgets();
    // The lists of Events, each under its caption: its side with the list's count, or, when not
    // Counted, the side alone.
    void ShowEvents(bool Counted);
    // The design width, or wider while the two captions of a list group need more to stand whole
    // side by side (counts of many digits, a wide font).
    void FitWidth();
    int Left(bool Out) const;
    // Undocked, the panel's edge lies over the container's right columns: the container keeps
    // them free, so that nothing it holds (the chart's axis buttons) lies under the edge.
    void KeepEdgeFree();
    void Dock();
    void Undock();
    void memoDblClick(QTextEdit& Memo, const TEventArray& Events, QPoint Pos);

    QAction& actViewData;
    QAction& actHideData;
    QWidget& Container;
    QBoxLayout& DockLayout;
    bool Shown = false;                    // undocked and slid out
    QPointer<QPropertyAnimation> Sliding;  // the slide under way
    TRunEvents Events;                     // of the range shown, for the lists' double-click

    QPushButton* btnTimePos = nullptr;
    QToolButton* btnViewData = nullptr;
    QToolButton* btnHideData = nullptr;
    QGroupBox* gbWheelSpeed = nullptr;
    QGroupBox* gbSuspensionTravel = nullptr;
    QGroupBox* gbAccel = nullptr;
    QGroupBox* gbBottomming = nullptr;
    QGroupBox* gbWheelLock = nullptr;
    QLabel* lblFrontSpeed = nullptr;
    QLabel* lblRearSpeed = nullptr;
    QLabel* lblFrontTravel = nullptr;
    QLabel* lblRearTravel = nullptr;
    QLabel* lblFrontVelocity = nullptr;
    QLabel* lblRearVelocity = nullptr;
    QLabel* lblFrontAccel = nullptr;
    QLabel* lblVerticalAccel = nullptr;
    QLabel* lblLateralAccel = nullptr;
    QLabel* lblDiscardedTriggers = nullptr;
    QLabel* lblFrontBottom = nullptr;
    QLabel* lblRearBottom = nullptr;
    QLabel* lblFrontLock = nullptr;
    QLabel* lblRearLock = nullptr;
    QTextEdit* memoFrontBottom = nullptr;
    QTextEdit* memoRearBottom = nullptr;
    QTextEdit* memoFrontLock = nullptr;
    QTextEdit* memoRearLock = nullptr;
};

}  // namespace zkt
