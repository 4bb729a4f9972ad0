// Build step: draws the viewer's tool-bar pictures, one 24 x 24 PNG file per tool, each showing
// what its tool does, into the given folder.
//   MakeViewerIcons <folder>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

constexpr int kSize = 24;
const QColor kInk(0x20, 0x30, 0x48);
const QColor kTrace(0x10, 0x50, 0xD0);
const QColor kPaper(0xFF, 0xFF, 0xF4);
const QColor kAccent(0x20, 0x90, 0x30);

// A chart frame with a trace through the points.
void DrawChart(QPainter& p, const QRectF& frame, std::initializer_list<QPointF> trace)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(frame);
    p.setPen(QPen(kTrace, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(std::data(trace), static_cast<int>(trace.size()));
}

// A "+" centred on c, as for adding something.
void DrawPlus(QPainter& p, QPointF c)
{
    p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(c + QPointF(-4.5, 0), c + QPointF(4.5, 0));
    p.drawLine(c + QPointF(0, -4.5), c + QPointF(0, 4.5));
}

// A strip of film: a dark band with perforations along both edges.
void DrawFilm(QPainter& p, const QRectF& band)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(band);
    p.setBrush(Qt::white);
    for (double x = band.left() + 1.5; x + 2 <= band.right(); x += 4) {
        p.drawRect(QRectF(x, band.top() + 1, 2, 1.6));
        p.drawRect(QRectF(x, band.bottom() - 2.6, 2, 1.6));
    }
    p.setBrush(QColor(0x80, 0xB0, 0xE0));
    p.drawRect(band.adjusted(2, 4, -2, -4));
}

// An arrow from a to b with its head at b.
void DrawArrow(QPainter& p, QPointF a, QPointF b, const QColor& colour)
{
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(b, b - d * 4 + n * 3);
    p.drawLine(b, b - d * 4 - n * 3);
}

// A window: its frame and title bar.
void DrawWindow(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 3.5), kInk);
}

// Settings: three sliders with their knobs at different places.
void Configure(QPainter& p)
{
    const double knobs[3] = {7, 16, 11};
    for (int k = 0; k < 3; ++k) {
        const double y = 5 + 7 * k;
        p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, y), QPointF(21, y));
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(0xE8, 0xA0, 0x20));
        p.drawRect(QRectF(knobs[k] - 2.5, y - 3.5, 5, 7));
    }
}

// A new channel: a chart with its trace and a "+".
void NewChart(QPainter& p)
{
    DrawChart(p, QRectF(1.5, 1.5, 16, 14), {{2.5, 11}, {6, 5}, {9, 12}, {12, 4}, {16.5, 8}});
    DrawPlus(p, QPointF(17.5, 17.5));
}

// The travel histogram: bars over a base line.
void Histograms(QPainter& p)
{
    const double heights[5] = {5, 12, 18, 10, 4};
    p.setPen(QPen(kInk, 1));
    p.setBrush(kTrace);
    for (int k = 0; k < 5; ++k)
        p.drawRect(QRectF(2.5 + 4 * k, 21.5 - heights[k], 3, heights[k]));
    p.drawLine(QPointF(1, 21.5), QPointF(23, 21.5));
}

// A note: a sheet with written lines and a pencil.
void Notes(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 1.5, 14, 20));
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    for (double y = 6.5; y < 19; y += 3.5)
        p.drawLine(QPointF(6, y), QPointF(15, y));
    p.setPen(QPen(QColor(0xD0, 0x80, 0x10), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(12, 20), QPointF(21, 7));
    p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 22), QPointF(12, 20));
}

// A video to attach: film and a "+".
void AttachVideo(QPainter& p)
{
    DrawFilm(p, QRectF(1, 3, 17, 13));
    DrawPlus(p, QPointF(18, 18));
}

// The floating video window brought forward: a window with film in it and an arrow to it.
void ShowVideo(QPainter& p)
{
    DrawWindow(p, QRectF(6.5, 1.5, 16, 14));
    DrawFilm(p, QRectF(8, 6, 13, 8.5));
    DrawArrow(p, QPointF(2, 22), QPointF(8, 16), kAccent);
}

// The video put back into the main window: film moving down into a window's lower part.
void DockVideo(QPainter& p)
{
    DrawWindow(p, QRectF(1.5, 9.5, 21, 13));
    DrawFilm(p, QRectF(5, 13, 14, 8));
    DrawArrow(p, QPointF(12, 1), QPointF(12, 9), kAccent);
}

// The video taken out into a window of its own: film moving up out of a window.
void FloatVideo(QPainter& p)
{
    DrawWindow(p, QRectF(1.5, 9.5, 21, 13));
    DrawFilm(p, QRectF(11, 1, 12, 8));
    DrawArrow(p, QPointF(7, 19), QPointF(11, 9), kAccent);
}

// All runs of a session: three stretches of trace with pauses between them.
void AllRuns(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 3.5, 23, 17));
    p.setPen(QPen(kTrace, 1.6));
    p.drawPolyline(QPolygonF({{2, 14}, {4, 8}, {6, 15}}));
    p.drawPolyline(QPolygonF({{9, 13}, {11, 7}, {13, 14}, {14.5, 10}}));
    p.drawPolyline(QPolygonF({{18, 15}, {20, 9}, {22, 13}}));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine));
    p.drawLine(QPointF(7.5, 5), QPointF(7.5, 19));
    p.drawLine(QPointF(16, 5), QPointF(16, 19));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeViewerIcons <folder>\n");
        return 2;
    }
    const std::pair<const char*, std::function<void(QPainter&)>> icons[] = {
        {"configure", Configure}, {"newchart", NewChart},       {"histograms", Histograms},
        {"notes", Notes},         {"attachvideo", AttachVideo}, {"showvideo", ShowVideo},
        {"dockvideo", DockVideo}, {"floatvideo", FloatVideo},   {"allruns", AllRuns},
    };
    for (const auto& [name, draw] : icons) {
        QImage icon(kSize, kSize, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        const QString file = QString::fromLocal8Bit(argv[1]) + "/" + name + ".png";
        if (!icon.save(file, "png")) {
            std::fprintf(stderr, "MakeViewerIcons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
