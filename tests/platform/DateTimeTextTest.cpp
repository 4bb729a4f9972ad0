#include "DateTimeText.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace zkt {
namespace {

// The user's locale for one test.
class TDefaultLocale {
public:
    explicit TDefaultLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~TDefaultLocale() { QLocale::setDefault(Before); }

private:
    const QLocale Before;
};

// Regression: times read "04:22:33 UTC", naming a zone the logger's clock does not know. The zone
// goes with the blank before it; text in quotes stays, and quotes of its own are not shown.
TEST(TimeOfDayText, DropsTheTimeZoneOfTheLongTimeFormat)
{
    struct Case {
        const char* locale;
        const char* format;  // as Qt has it, so that a changed one shows here first
        const char* text;
    };
    const TDateTime t = EncodeDateTime(2026, 12, 15, 4, 22, 33);
    for (const Case& c : {Case{"en_US", "h:mm:ss AP t", "4:22:33 AM"}, Case{"de_DE", "HH:mm:ss t", "04:22:33"},
                          Case{"fr_CA", "HH 'h' mm 'min' ss 's' t", "04 h 22 min 33 s"},
                          Case{"nn_NO", "'kl'. HH:mm:ss t", "kl. 04:22:33"}}) {
        SCOPED_TRACE(c.locale);
        const TDefaultLocale locale(c.locale);
        ASSERT_EQ(QLocale().timeFormat(QLocale::LongFormat), c.format);
        EXPECT_EQ(TimeOfDayText(t), c.text);
    }
    const QString zone = QDateTime(QDate(2026, 12, 15), QTime(4, 22, 33)).timeZoneAbbreviation();
    ASSERT_FALSE(zone.isEmpty());
    const TDefaultLocale locale("en_US");
    const QString text = DateTimeText(t);
    EXPECT_FALSE(text.contains(zone)) << text.toStdString();
    EXPECT_EQ(text, "12/15/26 4:22:33 AM");
}

}  // namespace
}  // namespace zkt
