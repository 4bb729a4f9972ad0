/*
 * Builds and runs the viewer's data panel. CreateWidgets lays out the cursor values, the count of
 * discarded triggers and four event lists. ShowRange stores a run's events and fills the lists,
 * and ShowCursor fills the values of one sample. Event filters on the container, the cursor-time
 * button and the list viewports drive placement, arrow-key stepping and double-click choice of an
 * event through the OnArrowKey and OnEventChosen callbacks. The visibility of the two actions is
 * the dock state. Undocked, Place and Slide position the panel over the container's right edge
 * with a position animation.
 */
#include "DataPanel.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

#include "ActionButton.h"
#include "AppErrorBox.h"
#include "Named.h"
#include "SChartUtils.h"
#include "ViewLogText.h"

namespace zkt {

namespace {

// Design width in pixels. FitWidth may widen the panel beyond this but never narrows it below it.
constexpr int kWidth = 221;
constexpr int kEdge = 6;  // what the undocked panel shows of itself while slid back
// Length of one slide out or back.
constexpr int kSlideMs = 500;

// A read-only event list: one line per event, no wrapping, a vertical scroll bar.
QTextEdit* MakeMemo(QWidget* parent, const char* name)
{
    auto* memo = Named(new QTextEdit(parent), name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setMinimumHeight(48);
    // Nothing to undo in a list that only the program writes; a history would hold every line twice.
    memo->document()->setUndoRedoEnabled(false);
    return memo;
}

// An event list's lines, a flagged event's (wrapped in the style codes 2 3 ... 3 2) bold on the
// highlight colour, as one paragraph of lines written in stretches of one format: built from
// markup instead, a list would take a parser's tree and formats of a kilobyte and more per
// event, which a run of thousands of events holds all at once.
void ShowEventLines(QTextEdit& Memo, const TEventArray& Events, const QPalette& Colours)
{
    // The cursor's format after clear is the plain format, and the flagged format copies it and
    // changes only weight and colours.
    Memo.clear();
    QTextCursor cursor(Memo.document());
    const QTextCharFormat plain = cursor.charFormat();
    QTextCharFormat flagged = plain;
    flagged.setFontWeight(QFont::Bold);
    flagged.setBackground(Colours.highlight().color());
    flagged.setForeground(Colours.highlightedText().color());
    // One edit block for the whole fill, so the document treats the list as a single edit.
    cursor.beginEditBlock();
    QString stretch;  // plain text not written yet
    bool first = true;
    for (const std::string& line : EventMemoLines(Events)) {
        // A line separator, not a paragraph break, keeps all events in one paragraph. toPlainText
        // turns it into '\n', which memoDblClick counts.
        if (!first)
            stretch += QChar::LineSeparator;
        first = false;
        // A flagged line carries two code characters on each side. A 7-character time arrives as
        // 11 characters, and substr(2, 7) keeps only the time. Lines of 4 characters or fewer are
        // written as plain text.
        if (line.size() > 4 && line[0] == '\x02') {
            // Plain text gathered so far is written first, so the events stay in order around a
            // flagged one.
            cursor.insertText(stretch, plain);
            stretch.clear();
            cursor.insertText(FromCp1252(line.substr(2, line.size() - 4)), flagged);
        } else {
            stretch += FromCp1252(line);
        }
    }
    // Writes the plain lines after the last flagged one. On an empty list this writes an empty
    // string.
    cursor.insertText(stretch, plain);
    cursor.endEditBlock();
    // Scrolls the list back to its first event after the fill.
    Memo.moveCursor(QTextCursor::Start);
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& title)
{
    return Named(new QGroupBox(title, parent), name);
}

QString OneDecimal(double v) { return NumberText("%3.1f", v); }

// The controller writes the decoded value for param in unit as CP1252 text, which is converted
// here.
QString ParamText(TController& controller, uint8_t param, uint8_t unit)
{
    std::string text;
    controller.ParamText(param, unit, text);
    return FromCp1252(text);
}

}  // namespace

TDataPanel::TDataPanel(QAction& ViewData, QAction& HideData, QWidget& Container, QBoxLayout& DockLayout)
    : QWidget(Container.parentWidget()),
      actViewData(ViewData),
      actHideData(HideData),
      Container(Container),
      DockLayout(DockLayout)
{
    setObjectName("panData");
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    CreateWidgets();
    // The container's moves and resizes trigger Place. The button's key presses feed OnArrowKey.
    Container.installEventFilter(this);
    btnTimePos->installEventFilter(this);
    for (QTextEdit* memo : {memoFrontBottom, memoRearBottom, memoFrontLock, memoRearLock})
        memo->viewport()->installEventFilter(this);
    FollowVisibility(btnViewData, &actViewData);
    FollowVisibility(btnHideData, &actHideData);
    // Sets the container's right margin for the dock state at construction.
    KeepEdgeFree();
    connect(&actViewData, &QAction::triggered, this, GuardedSlot([this] { Dock(); }));
    connect(&actHideData, &QAction::triggered, this, GuardedSlot([this] { Undock(); }));
}

void TDataPanel::CreateWidgets()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 4, 4);
    column->setSpacing(4);

    // Top: the dock buttons and the cursor time, then the wheel speeds.
    auto* top = new QHBoxLayout;
    auto* buttons = new QVBoxLayout;
    btnViewData = Named(new QToolButton(this), "btnViewData");
    btnViewData->setDefaultAction(&actViewData);
    btnHideData = Named(new QToolButton(this), "btnHideData");
    btnHideData->setDefaultAction(&actHideData);
    auto* dock = new QHBoxLayout;
    dock->addWidget(btnViewData);
    dock->addWidget(btnHideData);
    dock->addStretch();
    buttons->addLayout(dock);
    btnTimePos = Named(new QPushButton(this), "btnTimePos");
    btnTimePos->setFixedWidth(80);
    buttons->addWidget(btnTimePos);
    top->addLayout(buttons);
    gbWheelSpeed = MakeGroup(this, "gbWheelSpeed", " Wheel speed");
    auto* speeds = new QVBoxLayout(gbWheelSpeed);
    lblFrontSpeed = Named(new QLabel(gbWheelSpeed), "lblFrontSpeed");
    lblRearSpeed = Named(new QLabel(gbWheelSpeed), "lblRearSpeed");
    speeds->addWidget(lblFrontSpeed);
    speeds->addWidget(lblRearSpeed);
    // The stretch factor gives the wheel-speed group the width the button column leaves.
    top->addWidget(gbWheelSpeed, 1);
    column->addLayout(top);

    lblDiscardedTriggers = Named(new QLabel(this), "lblDiscardedTriggers");
    column->addWidget(lblDiscardedTriggers);

    gbSuspensionTravel = MakeGroup(this, "gbSuspensionTravel", " Suspension travel           velocity ");
    auto* travel = new QGridLayout(gbSuspensionTravel);
    lblFrontTravel = Named(new QLabel(gbSuspensionTravel), "lblFrontTravel");
    lblRearTravel = Named(new QLabel(gbSuspensionTravel), "lblRearTravel");
    lblFrontVelocity = Named(new QLabel(gbSuspensionTravel), "lblFrontVelocity");
    lblRearVelocity = Named(new QLabel(gbSuspensionTravel), "lblRearVelocity");
    travel->addWidget(lblFrontTravel, 0, 0);
    travel->addWidget(lblFrontVelocity, 0, 1, Qt::AlignRight);
    travel->addWidget(lblRearTravel, 1, 0);
    travel->addWidget(lblRearVelocity, 1, 1, Qt::AlignRight);
    column->addWidget(gbSuspensionTravel);

    gbAccel = MakeGroup(this, "gbAccel", " Accel ");
    auto* accel = new QGridLayout(gbAccel);
    const char* captions[] = {"Frontal", "Vertical", "Lateral"};
    for (int k = 0; k < 3; ++k)
        accel->addWidget(new QLabel(captions[k], gbAccel), 0, k, Qt::AlignCenter);
    lblFrontAccel = Named(new QLabel(gbAccel), "lblFrontAccel");
    lblVerticalAccel = Named(new QLabel(gbAccel), "lblVerticalAccel");
    lblLateralAccel = Named(new QLabel(gbAccel), "lblLateralAccel");
    accel->addWidget(lblFrontAccel, 1, 0, Qt::AlignCenter);
    accel->addWidget(lblVerticalAccel, 1, 1, Qt::AlignCenter);
    accel->addWidget(lblLateralAccel, 1, 2, Qt::AlignCenter);
    column->addWidget(gbAccel);

    // The event lists: a count label over each list.
    auto eventGroup = [&](QGroupBox* group, QLabel*& frontLabel, QTextEdit*& frontMemo, const char* frontNames[2],
                          QLabel*& rearLabel, QTextEdit*& rearMemo, const char* rearNames[2]) {
        auto* grid = new QGridLayout(group);
        frontLabel = Named(new QLabel("Front", group), frontNames[0]);
        rearLabel = Named(new QLabel("Rear", group), rearNames[0]);
        frontMemo = MakeMemo(group, frontNames[1]);
        rearMemo = MakeMemo(group, rearNames[1]);
        grid->addWidget(frontLabel, 0, 0);
        grid->addWidget(rearLabel, 0, 1);
        grid->addWidget(frontMemo, 1, 0);
        grid->addWidget(rearMemo, 1, 1);
        column->addWidget(group, 1);
    };
    gbBottomming = MakeGroup(this, "gbBottomming", " Bottomming ");
    const char* frontBottom[2] = {"lblFrontBottom", "memoFrontBottom"};
    const char* rearBottom[2] = {"lblRearBottom", "memoRearBottom"};
    eventGroup(gbBottomming, lblFrontBottom, memoFrontBottom, frontBottom, lblRearBottom, memoRearBottom, rearBottom);
    gbWheelLock = MakeGroup(this, "gbWheelLock", " Wheel lock ");
    const char* frontLock[2] = {"lblFrontLock", "memoFrontLock"};
    const char* rearLock[2] = {"lblRearLock", "memoRearLock"};
    eventGroup(gbWheelLock, lblFrontLock, memoFrontLock, frontLock, lblRearLock, memoRearLock, rearLock);
}

void TDataPanel::ShowRange(const TRunView& View)
{
    // A copy is kept so that a later double-click can map a list line back to its event.
    Events = View.Events;
    lblDiscardedTriggers->setText(
        QString("%1 front trig. discarded\n%2 rear trig. discarded").arg(View.FrontDiscarded).arg(View.RearDiscarded));
    ShowEvents(true);
}

void TDataPanel::ShowEvents(bool Counted)
{
    struct TList {
        QTextEdit* Memo;
        QLabel* Label;
        const TEventArray& Events;
        const char* Side;
    };
    // The order here only sets which list is filled first. Each entry pairs a list with its own
    // label and events.
    const TList lists[] = {{memoFrontLock, lblFrontLock, Events.FrontLocks, "Front"},
                           {memoRearLock, lblRearLock, Events.RearLocks, "Rear"},
                           {memoFrontBottom, lblFrontBottom, Events.FrontBottoms, "Front"},
                           {memoRearBottom, lblRearBottom, Events.RearBottoms, "Rear"}};
    for (const TList& list : lists) {
        ShowEventLines(*list.Memo, list.Events, palette());
        // Counted gives captions such as "Front (3 times)". Uncounted gives the side alone.
        list.Label->setText(Counted ? QString("%1 (%2 times)").arg(list.Side).arg(list.Events.size()) : list.Side);
    }
    // Counts of many digits can widen the captions, so the width is checked after each fill.
    FitWidth();
}

void TDataPanel::FitWidth()
{
    const QMargins margins = layout()->contentsMargins();
    int needed = kWidth;
    for (QGroupBox* group : {gbBottomming, gbWheelLock})
        needed = std::max(needed, margins.left() + group->minimumSizeHint().width() + margins.right());
    if (needed == width())
        return;
    // Place follows because Left depends on the width, and the undocked panel must stay flush with
    // the right edge.
    setFixedWidth(needed);
    Place();
}

void TDataPanel::ShowCursor(const TRunView& View, int32_t Index, double Seconds, TController& Controller)
{
    // Index must be a valid, non-negative sample index into the view's arrays, which are read
    // without a bounds check.
    const auto c = static_cast<size_t>(Index);
    btnTimePos->setText(FromCp1252(FormatTimeSpan(2, Seconds)));
    lblFrontTravel->setText(ParamText(Controller, epFrontTravel, euCm) + ", "
                            + ParamText(Controller, epFrontTravel, euTravelPercent));
    lblRearTravel->setText(ParamText(Controller, epRearTravel, euCm) + ", "
                           + ParamText(Controller, epRearTravel, euTravelPercent));
    // The stored velocity times 100 is shown as cm/s.
    lblFrontVelocity->setText(OneDecimal(View.FrontVelocity[c] * 100.0) + " cm/s");
    lblRearVelocity->setText(OneDecimal(View.RearVelocity[c] * 100.0) + " cm/s");
    lblFrontSpeed->setText(OneDecimal(View.FrontSpeed[c]) + " km/h");
    lblRearSpeed->setText(OneDecimal(View.RearSpeed[c]) + " km/h");
    lblFrontAccel->setText(ParamText(Controller, epFrontAccel, euG));
    lblVerticalAccel->setText(ParamText(Controller, epVerticalAccel, euG));
    lblLateralAccel->setText(ParamText(Controller, epLateralAccel, euG));
}

// As at start: no range, and no cursor either, so that no value of a log shown before stays.
void TDataPanel::Clear()
{
    // Empty events also stop a later double-click from choosing an event of the previous log.
    Events = TRunEvents();
    ShowEvents(false);
    lblDiscardedTriggers->clear();
    btnTimePos->setText("");
    for (QLabel* value : {lblFrontSpeed, lblRearSpeed, lblFrontTravel, lblRearTravel, lblFrontVelocity, lblRearVelocity,
                          lblFrontAccel, lblVerticalAccel, lblLateralAccel})
        value->clear();
}

// The dock state is kept only as the visibility of the hide action, which Dock and Undock set.
bool TDataPanel::Docked() const { return actHideData.isVisible(); }

bool TDataPanel::eventFilter(QObject* Watched, QEvent* e)
{
    // Undocked, the panel follows the container's right edge and height.
    if (Watched == &Container && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
        // Returns false so that the container still handles its own resize or move.
        Place();
        return false;
    }
    // The arrow keys step the cursor while the cursor-time button has the focus.
    if (Watched == btnTimePos && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Only Left and Right are taken, and only when a handler is set. Other keys, such as
        // Space, still reach the button.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && OnArrowKey) {
            const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
            Guarded([&] { OnArrowKey(key->key() == Qt::Key_Left, ctrl); });
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        const std::pair<QTextEdit*, const TEventArray*> lists[] = {{memoFrontBottom, &Events.FrontBottoms},
                                                                   {memoRearBottom, &Events.RearBottoms},
                                                                   {memoFrontLock, &Events.FrontLocks},
                                                                   {memoRearLock, &Events.RearLocks}};
        for (const auto& [memo, events] : lists) {
            if (Watched != memo->viewport())
                continue;
            const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
            // Copied into the lambda: clang before 16 cannot capture a structured binding.
            Guarded([&, memo = memo, events = events] { memoDblClick(*memo, *events, pos); });
            return true;
        }
    }
    return QWidget::eventFilter(Watched, e);
}

void TDataPanel::enterEvent(QEnterEvent* e)
{
    // The pointer reaching the undocked edge slides the panel out. Slide ignores this when the
    // panel is docked or already out.
    Slide(true);
    QWidget::enterEvent(e);
}

// The event on the clicked line: the cursor goes to its start and the line is selected; the
// arrow keys then step the cursor from there.
void TDataPanel::memoDblClick(QTextEdit& Memo, const TEventArray& List, QPoint Pos)
{
    // Plain text has one '\n' between events, so the line number of the click is the event's index
    // in List.
    const QString text = Memo.toPlainText();
    const int position = Memo.cursorForPosition(Pos).position();
    const auto line = static_cast<size_t>(text.left(position).count('\n'));
    // A click below the last line, or in an empty list, chooses no event but still moves the
    // focus.
    if (line < List.size()) {
        if (OnEventChosen)
            OnEventChosen(List[line].StartTime);
        qsizetype start = 0;
        // Each pass skips past one newline, which yields the start of the chosen line.
        for (size_t k = 0; k < line; ++k)
            start = text.indexOf('\n', start) + 1;
        const qsizetype end = text.indexOf('\n', start);
        QTextCursor selection(Memo.document());
        selection.setPosition(static_cast<int>(start));
        // The last line has no trailing newline, so the selection then ends at the end of the
        // text.
        selection.setPosition(static_cast<int>(end < 0 ? text.size() : end), QTextCursor::KeepAnchor);
        Memo.setTextCursor(selection);
    }
    // The focus moves to the cursor-time button so that the arrow keys step the cursor from the
    // chosen event.
    btnTimePos->setFocus();
}

// Whole when slid out, else only its edge inside the window.
int TDataPanel::Left(bool Out) const { return parentWidget()->width() - (Out ? width() : kEdge); }

void TDataPanel::KeepEdgeFree()
{
    if (QLayout* layout = Container.layout())
        layout->setContentsMargins(0, 0, Docked() ? 0 : kEdge, 0);
}

void TDataPanel::Place()
{
    // Docked, the dock layout positions the panel.
    if (Docked())
        return;
    const QRect place(Left(Shown), Container.y(), width(), Container.height());
    // A slide under way goes on to the new place.
    if (Sliding) {
        // Only the end point moves, so the animation keeps running toward the new place.
        Sliding->setEndValue(place.topLeft());
        resize(place.size());
    } else {
        setGeometry(place);
    }
    // Keeps the undocked panel above the chart it overlaps.
    raise();
}

void TDataPanel::Slide(bool Out)
{
    if (Docked() || Shown == Out)
        return;
    Shown = Out;
    // A slide the other way under way gives way to this one.
    if (Sliding)
        Sliding->stop();
    Sliding = new QPropertyAnimation(this, "pos", this);
    Sliding->setDuration(kSlideMs);
    // Only x changes. y stays where Place put the panel.
    Sliding->setEndValue(QPoint(Left(Out), y()));
    Sliding->start(QAbstractAnimation::DeleteWhenStopped);
}

// Docked, the panel takes its place right of the chart.
void TDataPanel::Dock()
{
    // Adding the panel to the layout positions it there and takes it out of the overlay.
    DockLayout.addWidget(this);
    show();
    actViewData.setVisible(false);
    actHideData.setVisible(true);
    KeepEdgeFree();
}

void TDataPanel::Undock()
{
    DockLayout.removeWidget(this);
    // Shown is set before Place, so the panel first appears fully out and then visibly slides back
    // to its edge over kSlideMs.
    Shown = true;
    actViewData.setVisible(true);
    actHideData.setVisible(false);
    KeepEdgeFree();
    Place();
    Slide(false);
}

}  // namespace zkt
