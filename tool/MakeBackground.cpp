// Build step: draws the main window's background picture (pale sky, hills and a trail, a wheel
// with its fork) and writes it as a JPEG file, the form the window loads it in.
//   MakeBackground <output.jpg>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 200;

// A hill from the left edge at leftY over two curves to the right edge, filled down to the bottom.
void FillHill(QPainter& p, double leftY, const QPointF (&curves)[6], QColor colour)
{
    QPainterPath hill;
    hill.moveTo(0, leftY);
    hill.cubicTo(curves[0], curves[1], curves[2]);
    hill.cubicTo(curves[3], curves[4], curves[5]);
    hill.lineTo(kWidth, kHeight);
    hill.lineTo(0, kHeight);
    p.fillPath(hill, colour);
}

void DrawHills(QPainter& p)
{
    FillHill(p, 150, {{120, 95}, {220, 140}, {330, 110}, {430, 85}, {500, 120}, {kWidth, 100}},
             QColor(0xCF, 0xDD, 0xCF));
    FillHill(p, 175, {{150, 150}, {260, 185}, {400, 160}, {470, 150}, {520, 165}, {kWidth, 155}},
             QColor(0xBF, 0xD3, 0xC0));
    // The trail.
    p.setPen(QPen(QColor(0xD9, 0xC8, 0xAA), 3));
    QPainterPath trail;
    trail.moveTo(20, 198);
    trail.cubicTo(160, 170, 300, 190, 540, 160);
    p.drawPath(trail);
}

void DrawWheel(QPainter& p, QPointF centre, double radius)
{
    const QColor line(0xA8, 0xB8, 0xC8);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(line, 6));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(line, 1.5));
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        p.drawLine(centre, centre + QPointF(std::cos(a) * radius, std::sin(a) * radius));
    }
    p.setBrush(line);
    p.drawEllipse(centre, 6.0, 6.0);
    // The fork with its spring, rising from the hub.
    const QPointF crown = centre + QPointF(-radius * 0.55, -radius * 1.25);
    p.setPen(QPen(line, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, crown);
    p.setPen(QPen(line.darker(110), 2.5));
    QPointF from = centre + (crown - centre) * 0.45;
    const QPointF step = (crown - centre) * 0.07;
    const QPointF side(9, 3);
    for (int i = 0; i < 6; ++i) {
        const QPointF to = from + step + (i % 2 == 0 ? side : -side);
        p.drawLine(from, to);
        from = to;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeBackground <output.jpg>\n");
        return 2;
    }
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(0xF4, 0xF8, 0xFC));
    sky.setColorAt(1, QColor(0xD8, 0xE4, 0xF0));
    p.fillRect(picture.rect(), sky);
    DrawHills(p);
    DrawWheel(p, QPointF(kWidth * 0.55, kHeight * 0.78), 58);
    p.end();
    QImageWriter writer(QString::fromLocal8Bit(argv[1]), "jpeg");
    writer.setQuality(88);
    if (!writer.write(picture)) {
        std::fprintf(stderr, "MakeBackground: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
