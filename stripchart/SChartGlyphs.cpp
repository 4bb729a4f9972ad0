/*
 * Turns a button name into an icon drawn from a fixed table of glyphs. Each glyph is a pixmap
 * size, an optional bar and a list of arrows. MakeGlyph finds the name, clears a pixmap, and draws
 * in black the bar, each arrow's shaft and a filled triangular head at its tip.
 */
#include "SChartGlyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include <map>
#include <vector>

namespace zkt {

namespace {

struct TArrow {
    QPoint From, Tip;
};

struct TGlyph {
    QSize Size;
    QLine Bar;  // a null line: no bar
    std::vector<TArrow> Arrows;
};

// The table is built on the first call and shared by every later one.
const std::map<std::string, TGlyph>& Glyphs()
{
    static const std::map<std::string, TGlyph> glyphs = {
        {"EXPANDRIGHT", {{12, 12}, {1, 1, 1, 10}, {{{3, 6}, {10, 6}}}}},
        {"CONTRACTLEFT", {{12, 12}, {1, 1, 1, 10}, {{{10, 6}, {3, 6}}}}},
        {"EXPANDLEFT", {{12, 12}, {10, 1, 10, 10}, {{{8, 6}, {1, 6}}}}},
        {"CONTRACTRIGHT", {{12, 12}, {10, 1, 10, 10}, {{{1, 6}, {8, 6}}}}},
        {"EXPANDDOWN", {{12, 12}, {1, 1, 10, 1}, {{{6, 3}, {6, 10}}}}},
        {"CONTRACTUP", {{12, 12}, {1, 1, 10, 1}, {{{6, 10}, {6, 3}}}}},
        {"EXPANDUP", {{12, 12}, {1, 10, 10, 10}, {{{6, 8}, {6, 1}}}}},
        {"CONTRACTDOWN", {{12, 12}, {1, 10, 10, 10}, {{{6, 1}, {6, 8}}}}},
        {"EXPANDCENTER", {{12, 12}, {1, 6, 10, 6}, {{{6, 4}, {6, 0}}, {{6, 8}, {6, 11}}}}},
        {"CONTRACTCENTER", {{12, 12}, {1, 6, 10, 6}, {{{6, 0}, {6, 4}}, {{6, 11}, {6, 8}}}}},
        {"TRANSLATEUP", {{12, 12}, {}, {{{6, 9}, {6, 3}}}}},
        {"TRANSLATEDOWN", {{12, 12}, {}, {{{6, 3}, {6, 9}}}}},
        {"CURSOREXPAND", {{17, 12}, {8, 0, 8, 11}, {{{6, 6}, {1, 6}}, {{10, 6}, {15, 6}}}}},
        {"CURSORCONTRACT", {{17, 12}, {8, 0, 8, 11}, {{{0, 6}, {6, 6}}, {{16, 6}, {10, 6}}}}},
    };
    return glyphs;
}

}  // namespace

QIcon MakeGlyph(const std::string& Name)
{
    const auto it = Glyphs().find(Name);
    if (it == Glyphs().end())
        return {};
    const TGlyph& g = it->second;
    QPixmap pixmap(g.Size);
    // A new pixmap's pixels are undefined until filled, so the parts left unpainted must be made
    // transparent first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::black);
    if (!g.Bar.isNull())
        p.drawLine(g.Bar);
    for (const TArrow& a : g.Arrows) {
        p.drawLine(a.From, a.Tip);
        // Arrows are horizontal or vertical: a head three pixels deep.
        const QPoint d((a.Tip.x() > a.From.x()) - (a.Tip.x() < a.From.x()),
                       (a.Tip.y() > a.From.y()) - (a.Tip.y() < a.From.y()));
        // n is d turned a quarter turn. For {3,6} to {10,6}: d is (1,0), n is (0,1) and back is
        // (7,6), so the head is (10,6), (7,9), (7,3).
        const QPoint n(d.y(), d.x());
        const QPoint back = a.Tip - 3 * d;
        p.drawPolygon(QPolygon({a.Tip, back + 3 * n, back - 3 * n}));
    }
    return QIcon(pixmap);
}

}  // namespace zkt
