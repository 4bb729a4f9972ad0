#pragma once
// TStripCursor: a vertical XOR line on one sample of the strip chart, with two optional buttons
// on the chart's top tool panel that follow the line and zoom the time axis around it (held with
// Ctrl, for as long as the mouse button is held, the full expansion or the whole record).

#include <cstdint>
#include <functional>

#include <QPoint>

class QPainter;

namespace zkt {

class TECMStripChart;
class TSpeedButton;

enum class TCursorButton { Expand, Contract };

class TStripCursor {
public:
    // Cursors are made by TECMStripChart::AddCursor.
    explicit TStripCursor(TECMStripChart& AChart) : FChart(AChart) {}
    TStripCursor(const TStripCursor&) = delete;
    TStripCursor& operator=(const TStripCursor&) = delete;

    // The marked sample; -1 for none.
    int32_t Index() const { return FIndex; }
    // Cursor pixel from the plot's left edge; -1 without a valid Index.
    int32_t PixelPos() const;
    // X of the marked sample; Index must be valid.
    double X() const;
    void SetIndex(int32_t Value);
    // Moves to the first sample at or right of plot pixel Pixel.
    void SetPixel(int32_t Pixel);
    // Moves to the first sample whose X is not below Value, or to the last sample.
    void SetX(double Value);
    // Scrolls a cursor outside the plot in, to the fractions of the plot width from the edges.
    void EnsureVisible(float LeftFraction, float RightFraction);
    void ShowButtons(bool Visible);
    bool ButtonsVisible() const;
    // Centres the buttons on the line, or parks them out of sight left of the panel.
    void PlaceButtons();
    TSpeedButton* Button(TCursorButton Which) const;
    // Above 0 while a Ctrl press shows the full expansion or the whole record: the scale to go
    // back to.
    double SavedXScale() const { return FSavedXScale; }

    // Fired after every change of Index through SetIndex.
    std::function<void(TStripCursor&)> OnChange;

private:
    friend class TECMStripChart;

    // Draws the line (XOR) on a painter, inside the chart's cursor clip.
    void Draw(QPainter& Painter) const;
    // Has the line's column repainted (the widget draws only in its paint handler).
    void Invalidate() const;
    // Called by the chart when its top panel, and the buttons with it, has gone.
    void ForgetButtons();
    void ButtonClick(TSpeedButton& Sender);
    void ButtonMouseDown(TSpeedButton& Sender, Qt::KeyboardModifiers Shift);
    void ButtonMouseUp(TSpeedButton& Sender, QPoint Pos);

    TECMStripChart& FChart;
    int32_t FIndex = 0;
    TSpeedButton* FExpandButton = nullptr;
    TSpeedButton* FContractButton = nullptr;
    double FSavedXScale = 0;
    int32_t FSavedScrollPos = 0;
};

}  // namespace zkt
