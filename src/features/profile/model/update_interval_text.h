#pragma once

#include <QString>

namespace zelno {

class Translations;

// The automatic update interval as the add-profile form's slider shows it: "Auto" for 0, hours below a day, then
// whole days and the hours left over ("1 day 1 hour"; a whole number of days keeps the blank before the empty
// hour part).
QString updateIntervalText(int hours, const Translations& t);

} // namespace zelno
