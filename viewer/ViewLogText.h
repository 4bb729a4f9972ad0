#pragma once
// Text from the model (Windows-1252 bytes) as the window shows it.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <string>

#include "SysUtils.h"

namespace zkt {

inline QString FromCp1252(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }

// Two-line captions carry a carriage return; a label breaks at a line feed.
inline QString LabelText(const std::string& s) { return FromCp1252(s).replace('\r', '\n'); }

// The time of day of a date-time in the user's long time format, without the time-zone name the
// format may carry: the logger keeps its own local time, of no named zone.
inline QString TimeOfDayText(TDateTime t)
{
    const TDateTimeParts p = DecodeDateTime(t);
    QString format;
    bool quoted = false;  // text in single quotes is literal
    for (const QChar c : QLocale().timeFormat(QLocale::LongFormat)) {
        quoted = quoted != (c == u'\'');
        if (quoted || c != u't')
            format += c;
    }
    return QLocale().toString(QTime(p.Hour, p.Minute, p.Second), format.simplified());
}

// A date-time as the user's short date and long time.
inline QString DateTimeText(TDateTime t)
{
    const TDateTimeParts p = DecodeDateTime(t);
    return QLocale().toString(QDate(p.Year, p.Month, p.Day), QLocale::ShortFormat) + " " + TimeOfDayText(t);
}

}  // namespace zkt
