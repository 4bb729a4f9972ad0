#pragma once
// Two small controls of the main window: a round shape that blinks with the live updates, and a
// status bar whose panels the window draws itself.

#include <QColor>
#include <QStatusBar>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zkt {

// A filled circle in the middle of its rectangle.
class TShape : public QWidget {
public:
    explicit TShape(QColor colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

// A plain panel that reports its resizes.
class TResizePanel : public QWidget {
public:
    explicit TResizePanel(std::function<void()> onResize, QWidget* parent = nullptr)
        : QWidget(parent), onResize_(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent*) override { onResize_(); }

private:
    std::function<void()> onResize_;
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
