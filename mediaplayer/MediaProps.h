#pragma once
// The number format of the player's dialogue, the command line's quoting and the media property
// list that collects the player's identification lines. No windows: Qt's text classes only.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace zkt {

// Numbers exchanged with the player: sign always written, two decimals, DecSep whatever the
// locale ("+1.50", "-0.05").
QString FormatNumber(QChar DecSep, double Value);
// Reads a trimmed number with DecSep as decimal separator, rounded to two decimals; false (and
// Value unchanged) for empty, malformed or non-finite text.
bool ParseNumber(const QString& S, QChar DecSep, double& Value);
// Blanks and control characters removed at both ends.
QString TrimText(const QString& S);
QString QuoteIfSpaces(const QString& S);
// The font the player writes its on-screen texts with.
QString DefaultFontPath();

struct TMediaProp {
    QString Name;   // without the "ID_" prefix, or "VIDEONATIVE_WIDTH" / "VIDEONATIVE_HEIGHT"
    QString Value;  // trimmed, never empty
};

// The media properties the player reported, in the order they were first reported.
class TMediaPropList {
public:
    using TChangeEvent = std::function<void(TMediaPropList& Sender, int Index)>;

    TMediaPropList() = default;
    virtual ~TMediaPropList();
    TMediaPropList(const TMediaPropList&) = delete;
    TMediaPropList& operator=(const TMediaPropList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TMediaProp& Items(int i) const { return FItems[i]; }
    const QString& Names(int i) const { return FItems[i].Name; }
    const QString& Values(int i) const { return FItems[i].Value; }
    // Exact name (trimmed); -1 when none.
    int IndexOf(const QString& Name) const;
    QString ValueByName(const QString& Name) const;
    void SetValue(const QString& Name, const QString& Value);
    // Fires OnChange(-1) when the list held anything.
    void Clear();
    // Takes "ID_<name>=<value>" lines and the video-output size line.
    bool ParseLine(const QString& Line);
    bool ParseVOLine(const QString& Line);

    TChangeEvent OnChange;  // index of the added or changed property, -1 when cleared

protected:
    virtual void DoChange(int Index);

private:
    std::vector<TMediaProp> FItems;
};

// The program to run, its arguments (no shell: each item reaches the player as it is) and the
// quoted one-line form written to the console log.
struct TPlayerCommand {
    QString Program;
    QStringList Arguments;
    QString Text() const;
};

}  // namespace zkt
