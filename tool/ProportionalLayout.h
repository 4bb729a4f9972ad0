#pragma once
// Proportional layout of a panel whose controls sit at fixed positions: at creation the design
// rectangle of the panel and of every control inside it is recorded; at every resize positions
// stretch with the panel in both directions, while the font height follows the smaller of the two
// stretch ratios, so that text never outgrows its control.

#include <QRect>
#include <QSet>
#include <QWidget>

#include <unordered_map>

namespace zkt {

class TProportionalLayout {
public:
    // Records the design rectangles of panel and, recursively, of every control inside it, and
    // the design font height (pixels). Aligned controls keep what their alignment gives them and
    // only take the font height.
    void StoreLayout(QWidget* panel, int designFontHeight, QSet<const QWidget*> aligned = {});
    // The panel's resize handler.
    void Resize();

    QWidget* Panel() const { return panel_; }

private:
    void StoreOriginalBounds(QWidget* control);
    void ScaleControls(QWidget* parent);

    QWidget* panel_ = nullptr;
    int designFontHeight_ = 0;
    QSet<const QWidget*> aligned_;
    std::unordered_map<const QWidget*, QRect> bounds_;  // design rectangles, in parent coordinates
};

}  // namespace zkt
