/*
 * Builds the small widgets of the main window and its panels. The round lamp repaints only when
 * its state changes. The proxy style scales the radio marks by the widget's font pixel size. The
 * status bar lays out and paints its own panels from the widths given at construction, and emits
 * clicked on a left press.
 */
#include "Ecu1Widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace zkt {

QToolButton* NewToolButton(QWidget* parent, const char* name)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setAutoRaise(true);
    return button;
}

TShape::TShape(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

void TShape::SetLit(bool lit)
{
    // An unchanged state returns early, so blinking with the same value causes no repaint.
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    if (!lit_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(colour_);
    // Two pixels less than the shorter side leaves room for the pen. For a 20 by 14 widget, d is
    // 12 and the circle sits at (4, 1).
    const int d = std::min(width(), height()) - 2;
    painter.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
}

int TFontScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int usual = QProxyStyle::pixelMetric(metric, option, widget);
    const bool mark = metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight
                      || metric == PM_RadioButtonLabelSpacing;
    // A font set in points has pixel size -1, so those buttons keep the usual metric.
    if (!mark || widget == nullptr || widget->font().pixelSize() <= 0)
        return usual;
    // Integer scaling, rounded down: a usual 13 at pixel size 8 with a design height of 16 gives
    // 6. The floor of 1 keeps a tiny font from hiding the mark.
    return std::max(1, usual * widget->font().pixelSize() / designFontHeight_);
}

TOwnerDrawStatusBar::TOwnerDrawStatusBar(std::vector<int> widths, QWidget* parent)
    : QStatusBar(parent), widths_(std::move(widths)), texts_(widths_.size())
{
    setSizeGripEnabled(false);
    // Height is the font height plus 6, which gives the 1-pixel top offset and the 2-pixel shrink
    // in paintEvent some room.
    setFixedHeight(fontMetrics().height() + 6);
}

void TOwnerDrawStatusBar::SetPanelText(int panel, const QString& text)
{
    // at() throws std::out_of_range for a panel number outside the widths given to the
    // constructor.
    texts_.at(static_cast<size_t>(panel)) = text;
    update();
}

void TOwnerDrawStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int left = 0;
    for (size_t i = 0; i < widths_.size(); ++i) {
        const int textWidth = fontMetrics().horizontalAdvance(texts_[i]) + 4;
        // With widths {100, 50} on a 400-pixel bar, panel 0 takes max(100, text + 4) and the last
        // panel takes 400 minus that, never below 0.
        const int width = i + 1 == widths_.size() ? std::max(this->width() - left, 0) : std::max(widths_[i], textWidth);
        // Each rectangle is 2 pixels narrower than its slot, which leaves a gap between
        // neighbouring panels.
        StatusBar1DrawPanel(painter, static_cast<int>(i), QRect(left, 1, width - 2, height() - 2));
        left += width;
    }
}

void TOwnerDrawStatusBar::StatusBar1DrawPanel(QPainter& painter, int panel, const QRect& rect) const
{
    painter.fillRect(rect, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     texts_[static_cast<size_t>(panel)]);
}

void TOwnerDrawStatusBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

}  // namespace zkt
