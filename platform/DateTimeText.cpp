/*
 * Formats TDateTime values with the user's QLocale, after splitting them into calendar parts.
 */
#include "DateTimeText.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace zkt {

QString TimeOfDayText(TDateTime t)
{
    const TDateTimeParts p = DecodeDateTime(t);
    QString format;
    bool quoted = false;  // text in single quotes is literal
    for (const QChar c : QLocale().timeFormat(QLocale::LongFormat)) {
        // A quote toggles literal text on and off; outside quotes each 't' is dropped, and
        // simplified() closes the gap it leaves, so "h:mm:ss t" becomes "h:mm:ss".
        quoted = quoted != (c == u'\'');
        if (quoted || c != u't')
            format += c;
    }
    return QLocale().toString(QTime(p.Hour, p.Minute, p.Second), format.simplified());
}

QString DateText(TDateTime t)
{
    const TDateTimeParts p = DecodeDateTime(t);
    return QLocale().toString(QDate(p.Year, p.Month, p.Day), QLocale::ShortFormat);
}

QString DateTimeText(TDateTime t) { return DateText(t) + QLatin1Char(' ') + TimeOfDayText(t); }

}  // namespace zkt
