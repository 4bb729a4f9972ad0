#pragma once
// The viewer main window's strip chart, found by its object name as the user's tools would.

#include <QWidget>

#include "ECMSChart.h"

namespace zkt::test {

inline TECMStripChart* ChartOf(const QWidget& window)
{
    return static_cast<TECMStripChart*>(window.findChild<QWidget*>("scLog"));
}

}  // namespace zkt::test
