/*
 * Records each widget's design geometry, keyed by pointer. On each resize it sets one font height
 * from the panel's limiting ratio, then walks the tree: every recorded child takes that font and,
 * unless it is aligned, its design rectangle scaled by its own parent's ratios. StoreLayout must
 * run before Resize, because Resize looks up the panel with at(), which throws when the panel is
 * not stored.
 */
#include "ProportionalLayout.h"

#include "SysUtils.h"

namespace zkt {

namespace {

int Round(double x) { return static_cast<int>(RoundHalfEven(x)); }

void SetFontHeight(QWidget* control, int pixels)
{
    QFont font = control->font();
    // A very small panel can scale the height to 0, so the pixel size is held at 1 or more.
    font.setPixelSize(std::max(pixels, 1));
    control->setFont(font);
}

}  // namespace

void TProportionalLayout::StoreLayout(QWidget* panel, int designFontHeight, QSet<const QWidget*> aligned)
{
    panel_ = panel;
    designFontHeight_ = designFontHeight;
    aligned_ = std::move(aligned);
    bounds_.clear();
    StoreOriginalBounds(panel);
}

void TProportionalLayout::StoreOriginalBounds(QWidget* control)
{
    // Widgets created after this call are not recorded, and ScaleControls leaves them alone.
    bounds_[control] = control->geometry();
    for (QObject* child : control->children())
        if (child->isWidgetType())
            StoreOriginalBounds(static_cast<QWidget*>(child));
}

void TProportionalLayout::Resize()
{
    const QRect design = bounds_.at(panel_);
    if (design.isEmpty() || panel_->width() <= 0 || panel_->height() <= 0)
        return;
    const double designAspect = double(design.width()) / design.height();
    const double aspect = double(panel_->width()) / panel_->height();
    // With a design of 400x300 (aspect 1.33) and a panel of 800x300 (aspect 2.67), the height
    // limits: the factor is 1, so the font is unchanged while positions stretch twice as wide.
    const double factor =
        aspect >= designAspect ? double(panel_->height()) / design.height() : double(panel_->width()) / design.width();
    SetFontHeight(panel_, Round(designFontHeight_ * factor));
    ScaleControls(panel_);
}

void TProportionalLayout::ScaleControls(QWidget* parent)
{
    const QRect design = bounds_.at(parent);
    if (design.isEmpty())
        return;
    const double sx = double(parent->width()) / design.width();
    const double sy = double(parent->height()) / design.height();
    // Read back from the parent, so the height set on the panel passes down every level.
    const int fontHeight = parent->font().pixelSize();
    for (QObject* object : parent->children()) {
        if (!object->isWidgetType())
            continue;
        auto* child = static_cast<QWidget*>(object);
        const auto found = bounds_.find(child);
        if (found == bounds_.end())
            continue;
        SetFontHeight(child, fontHeight);
        if (!aligned_.contains(child)) {
            // Right and bottom as exclusive edges, as the design rectangle holds them.
            const QRect& r = found->second;
            const int left = Round(r.x() * sx);
            const int top = Round(r.y() * sy);
            // Scaling both edges rather than the width keeps neighbouring controls touching. With
            // x=10, width 15 and sx=1.5, left is 15 and right is 37.5, rounded to 38.
            const int right = Round((r.x() + r.width()) * sx);
            const int bottom = Round((r.y() + r.height()) * sy);
            child->setGeometry(left, top, right - left, bottom - top);
        }
        // The child is already resized, so its own children scale against its new size.
        ScaleControls(child);
    }
}

}  // namespace zkt
