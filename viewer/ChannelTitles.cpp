#include "ChannelTitles.h"

#include <QPainter>

#include "ECMSChart.h"
#include "RunChart.h"

namespace zkt {

namespace {

constexpr int kWidth = 31;
constexpr int kTextTop = 15;  // the turned text's top edge, which faces left
constexpr int kFontPixels = 13;

}  // namespace

TChannelTitles::TChannelTitles(const TECMStripChart& Chart, const TDisplayArray& Layout, QWidget* Parent)
    : QWidget(Parent), Chart(Chart), Layout(Layout)
{
    setFixedWidth(kWidth);
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);
}

void TChannelTitles::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int count = std::min<int>(static_cast<int>(Layout.size()), Chart.ChannelCount());
    for (int i = 0; i < count; ++i) {
        const TRect& r = Chart.Channels(i)->Rect();
        // Only a title longer than its channel is shortened, so that titles never run into each
        // other.
        const QString caption = QString::fromStdString(Cp1252ToUtf8(ChannelCaption(Layout[static_cast<size_t>(i)])));
        const QString text = metrics.horizontalAdvance(caption) <= r.Height()
                                 ? caption
                                 : metrics.elidedText(caption, Qt::ElideRight, std::max(r.Height(), 0));
        const int y = (r.Top + r.Bottom + metrics.horizontalAdvance(text)) / 2;
        painter.save();
        painter.translate(kTextTop, y);
        painter.rotate(-90);
        painter.drawText(0, metrics.ascent(), text);
        painter.restore();
    }
}

}  // namespace zkt
