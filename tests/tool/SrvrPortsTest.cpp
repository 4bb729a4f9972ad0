#include "SrvrPorts.h"

#include <QDateTime>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "EcuInfoForm.h"
#include "ToolTestSupport.h"

namespace zkt {
namespace {

struct TPortsCase {
    int Ports;
    int Columns;
    int GroupHeight;
    int WindowHeight;
};

TEST(TfrmSelectComm, ListsUsbFirstAndGrowsOrShrinksWithTheRowsOfTwoColumns)
{
    // The design: 329 x 209 with the list 81 high.
    const TPortsCase cases[] = {
        {0, 1, 81, 209},
        {2, 2, 81, 209},
        {4, 2, 70, 198},  // 3 rows of 20 plus 10
        {6, 2, 90, 218},
    };
    for (const TPortsCase& c : cases) {
        std::vector<std::string> ports;
        for (int i = 0; i < c.Ports; ++i)
            ports.push_back("/dev/ttyUSB" + std::to_string(i));
        TfrmSelectComm dialog(nullptr, ports);
        auto* group = dialog.findChild<TRadioGroup*>("rgSPorts");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Items().size(), c.Ports + 1);
        EXPECT_EQ(group->Items().front(), "USB");
        EXPECT_EQ(group->Columns(), c.Columns) << c.Ports;
        EXPECT_EQ(group->height(), c.GroupHeight) << c.Ports;
        EXPECT_EQ(dialog.height(), c.WindowHeight) << c.Ports;
        // The buttons stay below the list, inside the window.
        auto* ok = dialog.findChild<QPushButton*>("btnOk");
        EXPECT_GE(ok->y(), group->geometry().bottom());
        EXPECT_LE(ok->geometry().bottom(), dialog.height());
        test::SaveScreenshot(dialog, "SelectComm" + std::to_string(c.Ports) + "Ports");
    }
}

TEST(TfrmSelectComm, SelectsTheCurrentPortWhenListedAndGivesTheChosenText)
{
    TfrmSelectComm dialog(nullptr, {"/dev/ttyS0", "/dev/ttyUSB0"});
    EXPECT_EQ(dialog.SelectedPort(), QString());
    dialog.SelectPort("/dev/ttyUSB0");
    EXPECT_EQ(dialog.SelectedPort(), "/dev/ttyUSB0");
    dialog.SelectPort("/dev/ttyACM7");  // not listed: nothing selected
    EXPECT_EQ(dialog.SelectedPort(), QString());
    dialog.findChildren<QRadioButton*>().front()->click();
    EXPECT_EQ(dialog.SelectedPort(), "USB");
}

// Regression: the last-loaded time read "15 Dec 2026 04:22:33 UTC", naming a zone the logger's
// clock does not know. A time stamp of exactly midnight shows its date alone.
TEST(TfrmEcuInfo, TheLastLoadedTimeCarriesNoTimeZoneName)
{
    const QString zone = QDateTime(QDate(2026, 12, 15), QTime(4, 22, 33)).timeZoneAbbreviation();
    ASSERT_FALSE(zone.isEmpty());
    const QString text = FormatConfigTime(EncodeDateTime(2026, 12, 15, 4, 22, 33));
    EXPECT_FALSE(text.contains(zone)) << text.toStdString();
    EXPECT_TRUE(text.contains(':')) << text.toStdString();
    EXPECT_FALSE(text.endsWith(' ')) << "a blank left where the zone was";
    EXPECT_EQ(FormatConfigTime(EncodeDateTime(2026, 12, 15)),
              QLocale().toString(QDate(2026, 12, 15), QLocale::ShortFormat));
}

}  // namespace
}  // namespace zkt
