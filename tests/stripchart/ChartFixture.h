#pragma once
// A shown chart of a known size for widget tests, with helpers that fill it and paint it into an
// image the way the paint handler would.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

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
        std::vector<double> x(Samples);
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
