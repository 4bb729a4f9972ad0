#pragma once
// Small pieces of the main window and its panels: a round shape that blinks with the live
// updates, a status bar whose panels the window draws itself, a style for the scaled radio
// buttons, and the making of named tool buttons.

#include <QColor>
#include <QProxyStyle>
#include <QStatusBar>
#include <QString>
#include <QWidget>

#include <vector>

#include "Named.h"

class QToolButton;

namespace zkt {

// A flat tool button of that name.
QToolButton* NewToolButton(QWidget* parent, const char* name);

// A filled circle in the middle of its rectangle, lit or dark. A dark shape keeps its place and
// paints nothing, so that blinking never moves its neighbours.
class TShape : public QWidget {
public:
    explicit TShape(QColor colour, QWidget* parent = nullptr);

    void SetLit(bool lit);
    bool IsLit() const { return lit_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    bool lit_ = true;
};

// Radio-button marks and their gap to the text in proportion to the button's font, so that a
// button the proportional layout scales down keeps room for its text.
class TFontScaledStyle : public QProxyStyle {
public:
    explicit TFontScaledStyle(int designFontHeight) : designFontHeight_(designFontHeight) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    int designFontHeight_;  // pixels: the font height at which the marks have their usual size
};

// A status bar of fixed-width panels side by side, the last one taking the rest; a panel whose
// text is wider than its width grows to fit it. A click anywhere on the bar emits clicked.
class TOwnerDrawStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit TOwnerDrawStatusBar(std::vector<int> widths, QWidget* parent = nullptr);

    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const { return texts_.at(static_cast<size_t>(panel)); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Fills the panel's rectangle and draws its text as one line, left-aligned and vertically
    // centred, without margin.
    void StatusBar1DrawPanel(QPainter& painter, int panel, const QRect& rect) const;

    std::vector<int> widths_;
    std::vector<QString> texts_;
};

}  // namespace zkt
