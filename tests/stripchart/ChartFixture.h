#pragma once
// A shown chart of a known size for widget tests, with helpers that fill it and paint it into an
// image the way the paint handler would.

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "ECMSChart.h"

namespace zkt::test {

class ChartTest : public ::testing::Test {
protected:
    // A chart whose client area is Width x ClientHeight pixels.
    void MakeChart(int Width, int ClientHeight)
    {
        chart = std::make_unique<TECMStripChart>();
        const int bar = ScrollBar().sizeHint().height();
        chart->resize(Width, ClientHeight + bar);
        chart->show();
        QApplication::processEvents();
    }

    // Samples every Dt seconds from 0; channel k's value of sample i is Value(k, i).
    void Fill(int Channels, int Samples, double Dt, const std::function<double(int, int)>& Value)
    {
        chart->BeginUpdate();
        while (chart->ChannelCount() < Channels)
            chart->AddChannel();
        TDoubleDynArray x(Samples);
        for (int i = 0; i < Samples; ++i)
            x[i] = i * Dt;
        chart->SetXData(std::move(x));
        for (int k = 0; k < Channels; ++k)
            for (int i = 0; i < Samples; ++i)
                chart->Channels(k)->SetValue(i, Value(k, i));
        chart->EndUpdate();
    }

    // Paints the damaged rectangle into Image, clipped to it as the paint handler is.
    void PaintInto(QImage& Image, const TRect& Rp)
    {
        QPainter p(&Image);
        p.setClipRect(QRect(Rp.Left, Rp.Top, Rp.Width(), Rp.Height()));
        chart->Paint(p, Rp);
    }

    QImage PaintAll()
    {
        const TRect client = chart->ClientRect();
        QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
        image.fill(QColor(0x12, 0x34, 0x56));
        PaintInto(image, client);
        return image;
    }

    // After a sideways scroll by D pixels the window moves what is drawn and the chart paints
    // only the uncovered strip: the number of pixels in which that differs from a full paint at
    // the new position (the right panel covers the columns right of the plot).
    int ScrollRepaintDifferences(int D)
    {
        const TRect plot = chart->PlotRect();
        const int left = plot.Left + 1, right = plot.Right - 1, top = plot.Top;
        const int bottom = plot.Bottom + TECMStripChart::TimeStripHeight;
        QImage moved = PaintAll();
        const QImage before = moved;
        chart->ScrollTo(chart->ScrollPos() + D, true);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const int from = x + D;
                if (from >= left && from < right)
                    moved.setPixel(x, y, before.pixel(from, y));
            }
        const TRect strip = D > 0 ? TRect{right - D, top, right, bottom} : TRect{left, top, left - D, bottom};
        PaintInto(moved, strip);
        PaintInto(moved, {0, plot.Bottom, left, bottom});  // time labels outside the moved area
        PaintInto(moved, {right, plot.Bottom, right + 1, bottom});
        const QImage full = PaintAll();
        int diff = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < plot.Right; ++x)
                if (moved.pixel(x, y) != full.pixel(x, y) && ++diff < 10) {
                    ADD_FAILURE() << "scrolled by " << D << " at " << x << "," << y << std::hex << " "
                                  << moved.pixel(x, y) << " " << full.pixel(x, y);
                }
        return diff;
    }

    // Whether Image shows Text as a time label centred on client column CentreX: the strip
    // under the plot around it holds exactly what the chart's font draws there.
    ::testing::AssertionResult TimeLabelAt(const QImage& Image, const QString& Text, int CentreX)
    {
        const QFont& font = chart->ScaleFont();
        const int width = QFontMetrics(font).horizontalAdvance(Text);
        const int left = CentreX - width / 2;
        const int top = chart->PlotRect().Bottom;
        QImage expected(Image.size(), Image.format());
        expected.fill(Qt::black);
        {
            QPainter p(&expected);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QPoint(left, top + 4 + QFontMetrics(font).ascent()), Text);
        }
        for (int y = top; y < top + TECMStripChart::TimeStripHeight; ++y)
            for (int x = std::max(left - 2, 0); x < std::min(left + width + 2, Image.width()); ++x)
                if (Image.pixel(x, y) != expected.pixel(x, y))
                    return ::testing::AssertionFailure() << "no label " << Text.toStdString() << " at " << CentreX
                                                         << ": pixel " << x << "," << y << " differs";
        return ::testing::AssertionSuccess();
    }

    // Client column of the time label (and grid line) of grid multiple N.
    int GridColumn(int64_t N) const
    {
        return chart->PlotRect().Left + static_cast<int>(std::nearbyint(N * chart->GridStep() * chart->PixelsPerUnit()))
               - chart->ScrollPos();
    }

    // The ride of a new user: 90 s at 500 samples per second in five channels (front and rear
    // travel in mm, front and rear wheel speed in km/h, a vertical acceleration in g with a
    // spike every 7 s), a wheel-lock highlighted on the rear wheel speed, two cursors with their
    // buttons shown, in a chart of Width x ClientHeight.
    void MakeRide(int Width, int ClientHeight)
    {
        MakeChart(Width, ClientHeight);
        constexpr int kSamples = 45000;
        Fill(5, kSamples, kRidePeriod, [](int k, int i) {
            const double t = i * kRidePeriod;
            switch (k) {
            case 0: return 80 + 60 * std::sin(t * 3.1) + 20 * std::sin(t * 17.0);
            case 1: return 90 + 70 * std::sin(t * 2.3 + 1) + 15 * std::sin(t * 13.0);
            case 2: return 25 + 10 * std::sin(t * 0.2);
            case 3: return (t > 40 && t < 41.5) ? 0.0 : 25 + 10 * std::sin(t * 0.2 + 0.05);
            default: return (i % 3500 < 5) ? 6.0 : 0.3 * std::sin(t * 40.0);
            }
        });
        const double ranges[5][2] = {{0, 200}, {0, 200}, {0, 50}, {0, 50}, {-4, 8}};
        chart->BeginUpdate();
        for (int k = 0; k < 5; ++k) {
            chart->Channels(k)->Axis().SetRange(ranges[k][0], ranges[k][1], 0);
            chart->Channels(k)->DefaultMin = ranges[k][0];
            chart->Channels(k)->DefaultMax = ranges[k][1];
        }
        chart->Channels(3)->SetHighlights({{20000, 20750, 0x0000FF, 0x000050}});
        chart->EndUpdate();
        for (double at : {30.0, 60.0}) {
            chart->AddCursor();
            TStripCursor& cursor = chart->Cursors(chart->CursorCount() - 1);
            cursor.SetX(at);
            cursor.ShowButtons(true);
        }
    }

    void FitToWidth()
    {
        chart->SetXScale(chart->XData().back() / chart->PlotRect().Width());
        chart->ScrollTo(0, true);
    }

    // Saves what the window shows, buttons included, as screenshots/<Name>.png in the build folder.
    void SaveScreenshot(const QString& Name)
    {
        QDir().mkpath(ZKT_SCREENSHOT_DIR);
        QApplication::processEvents();
        EXPECT_TRUE(chart->grab().save(QString(ZKT_SCREENSHOT_DIR) + "/" + Name + ".png"));
    }

    static constexpr double kRidePeriod = 0.002;

    QScrollBar& ScrollBar() const { return *chart->findChild<QScrollBar*>("HorizontalScrollBar"); }

    void Mouse(QEvent::Type Type, int X, int Y, Qt::MouseButton Button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
        QMouseEvent e(Type, QPointF(X, Y), chart->mapToGlobal(QPointF(X, Y)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Button, held, Qt::NoModifier);
        QApplication::sendEvent(chart.get(), &e);
    }

    std::unique_ptr<TECMStripChart> chart;
};

inline QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

}  // namespace zkt::test
