#pragma once
// Date-times as the windows show them, in the user's date and time formats. The logger keeps its
// own local time, of no named zone, so no text names one.

#include <QString>

#include "SysUtils.h"

namespace zkt {

// The time of day in the user's long time format, without the time-zone name the format may
// carry.
QString TimeOfDayText(TDateTime t);
// The date in the user's short date format.
QString DateText(TDateTime t);
// The short date, a blank and the long time.
QString DateTimeText(TDateTime t);

}  // namespace zkt
