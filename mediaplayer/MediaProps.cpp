/*
 * Formats and parses the two-decimal numbers exchanged with the player, trims and quotes text, and
 * keeps the media property list. ParseLine feeds the list from output lines, trying the
 * video-output size line before the ID_ lines. SetValue appends a new name or replaces a changed
 * value, and each real change goes through DoChange to OnChange with its index, -1 after Clear.
 */
#include "MediaProps.h"

#include <charconv>
#include <cmath>
#include <string>

#include "SysUtils.h"

namespace zkt {

QString FormatNumber(QChar DecSep, double Value)
{
    QString S = Value >= 0 ? QStringLiteral("+") : QStringLiteral("-");
    // A value beyond 64 bits of hundredths has no digits to send; it goes out as zero.
    const int64_t hundredths = TryRound64(std::fabs(Value) * 100).value_or(0);
    QString D = QString::number(hundredths);
    // Example: 1.5 gives 150 hundredths and "+1.50"; -0.05 gives 5, padded to "005", so "-0"
    // DecSep "05". A value that rounds to zero keeps its sign, so -0.001 gives "-0.00".
    while (D.size() < 3)
        D.prepend(u'0');
    S += D.left(D.size() - 2);
    S += DecSep;
    S += D.right(2);
    return S;
}

QString TrimText(const QString& S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && S[first].unicode() <= u' ')
        ++first;
    while (last > first && S[last - 1].unicode() <= u' ')
        --last;
    return S.mid(first, last - first);
}

bool ParseNumber(const QString& S, QChar DecSep, double& Value)
{
    std::string t = TrimText(S).toStdString();
    if (t.empty())
        return false;
    // With another separator a dot is refused, so "1.5" fails when the separator is ','; the
    // separator is then turned into a dot for from_chars.
    if (DecSep != u'.') {
        if (t.find('.') != std::string::npos)
            return false;
        for (char& c : t)
            if (c == DecSep.toLatin1())
                c = '.';
    }
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // from_chars takes no leading plus, so one is skipped, but not one before a minus, so "+-1"
    // fails instead of reading -1.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    double number = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, number);
    if (ec != std::errc() || ptr != end || !std::isfinite(number))
        return false;
    // Rounded to whole hundredths and back: "1.239" is stored as 1.24.
    Value = RoundHalfEven(number * 100) / 100;
    return true;
}

QString QuoteIfSpaces(const QString& S) { return S.contains(u' ') ? u'"' + S + u'"' : S; }

QString DefaultFontPath() { return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }

TMediaPropList::~TMediaPropList() { Clear(); }

int TMediaPropList::IndexOf(const QString& Name) const
{
    const QString name = TrimText(Name);
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Name == name)
            return i;
    return -1;
}

QString TMediaPropList::ValueByName(const QString& Name) const
{
    const int i = IndexOf(Name);
    return i < 0 ? QString() : FItems[i].Value;
}

void TMediaPropList::SetValue(const QString& Name, const QString& Value)
{
    const int i = IndexOf(Name);
    // An unchanged value fires nothing. A new name is appended, so the index of an earlier item
    // stays the same until Clear.
    if (i >= 0) {
        if (FItems[i].Value != Value) {
            FItems[i].Value = Value;
            DoChange(i);
        }
        return;
    }
    FItems.push_back({Name, Value});
    DoChange(Count() - 1);
}

void TMediaPropList::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    DoChange(-1);
}

bool TMediaPropList::ParseLine(const QString& Line)
{
    if (ParseVOLine(Line))
        return true;
    const QString T = TrimText(Line);
    const qsizetype eq = T.indexOf(u'=');
    // "ID_", a name of at least one character, "=", a value.
    if (T.size() < 6 || !T.startsWith(QLatin1String("ID_")) || eq < 4 || eq == T.size() - 1)
        return false;
    // Example: "ID_LENGTH=12.5" has its '=' at 9, giving the name "LENGTH". Blanks before the '='
    // are dropped.
    QString name = T.mid(3, eq - 3);
    while (!name.isEmpty() && name.back() == u' ')
        name.chop(1);
    const QString value = TrimText(T.mid(eq + 1));
    if (value.isEmpty())
        return false;
    SetValue(name, value);
    return true;
}

bool TMediaPropList::ParseVOLine(const QString& Line)
{
    // "VO: [x11] 320x240 => 640x480 Planar YV12": the size after the arrow is what is shown.
    if (!Line.startsWith(QLatin1String("VO: [")))
        return false;
    const qsizetype arrow = Line.indexOf(QLatin1String(" => "));
    if (arrow < 0)
        return false;
    QString S = Line.mid(arrow + 4);
    // Only the size token after the arrow is kept: "640x480 Planar YV12" becomes "640x480". A line
    // with nothing after the size is refused.
    const qsizetype blank = S.indexOf(u' ');
    if (blank < 0)
        return false;
    S.truncate(blank);
    const qsizetype x = S.indexOf(u'x');
    if (x < 0)
        return false;
    bool okW = false;
    bool okH = false;
    const int W = S.left(x).toInt(&okW);
    // At most five characters are read for the height. With the range check below, a longer number
    // fails the line.
    const int H = S.mid(x + 1, 5).toInt(&okH);
    if (!okW || !okH || W < 16 || W > 4095 || H < 16 || H > 4095)
        return false;
    SetValue(QStringLiteral("VIDEONATIVE_WIDTH"), QString::number(W));
    SetValue(QStringLiteral("VIDEONATIVE_HEIGHT"), QString::number(H));
    return true;
}

void TMediaPropList::DoChange(int Index)
{
    if (OnChange)
        OnChange(*this, Index);
}

QString TPlayerCommand::Text() const
{
    QString text = QuoteIfSpaces(Program);
    for (const QString& argument : Arguments)
        text += u' ' + QuoteIfSpaces(argument);
    return text;
}

}  // namespace zkt
