/*
 * Checks the port selection dialog's radio group, which lists "USB" first and then each given
 * port. The list switches to two columns once there are ports, and the list and the window change
 * height with the number of rows. A second test checks which port is selected and the text the
 * dialog gives back for it.
 */
#include "SrvrPorts.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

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
    // Nothing is selected at first, which gives an empty string.
    EXPECT_EQ(dialog.SelectedPort(), QString());
    dialog.SelectPort("/dev/ttyUSB0");
    EXPECT_EQ(dialog.SelectedPort(), "/dev/ttyUSB0");
    dialog.SelectPort("/dev/ttyACM7");  // not listed: nothing selected
    EXPECT_EQ(dialog.SelectedPort(), QString());
    // The first radio button is the "USB" item.
    dialog.findChildren<QRadioButton*>().front()->click();
    EXPECT_EQ(dialog.SelectedPort(), "USB");
}

}  // namespace
}  // namespace zkt
