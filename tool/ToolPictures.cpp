/*
 * Supplies the tool's pictures. The background is decoded from a JPEG in a Qt resource, which is
 * registered before each read. The program icon and the view button's glyph are painted into
 * transparent pixmaps at run time.
 */
#include "ToolPictures.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

// The picture is compiled into this library; a static library's resources are registered by hand.
static void InitPictures() { Q_INIT_RESOURCE(ToolPictures); }

namespace zkt {

QPixmap BackgroundPicture()
{
    // Registers the resource before the read so that the ":/" path below resolves.
    InitPictures();
    QImageReader reader(QStringLiteral(":/tool/background.jpg"), "jpeg");
    return QPixmap::fromImage(reader.read());
}

QPixmap ProgramIconPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon is drawn on a 48-unit grid scaled by s: a size of 64 gives s of about 1.33, so the
    // rounded square spans from about 1.33 to 62.67 pixels.
    const double s = size / 48.0;
    p.setBrush(QColor(0x1F, 0x3A, 0x68));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1 * s, 1 * s, 46 * s, 46 * s), 8 * s, 8 * s);
    // A wheel and the travel of its fork.
    p.setPen(QPen(Qt::white, 3 * s));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(28 * s, 30 * s), 13 * s, 13 * s);
    p.setPen(QPen(QColor(0x7C, 0xD0, 0x6B), 4 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(28 * s, 30 * s), QPointF(16 * s, 7 * s));
    return picture;
}

QPixmap ViewRecordedGlyph()
{
    QPixmap glyph(22, 22);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 19, 17);
    p.setPen(QPen(QColor(0, 0, 200), 1.5));
    QPointF previous(2, 12);
    for (int x = 3; x <= 20; ++x) {
        // The wave is sampled at each whole x from 3 to 20 around y = 11 with an amplitude of 6,
        // and joined by straight segments starting at (2, 12).
        const QPointF next(x, 11 - 6 * std::sin(x * 0.7));
        p.drawLine(previous, next);
        previous = next;
    }
    p.setPen(QPen(QColor(200, 0, 0), 1.5));
    p.drawLine(QPointF(2, 16), QPointF(20, 14));
    return glyph;
}

}  // namespace zkt
