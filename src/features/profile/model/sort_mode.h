#pragma once

#include <QString>

namespace zelno {

// The direction of the profile list's order.
enum class SortMode { ascending, descending };

QString nameOf(SortMode mode);
// "SortMode.ascending"
QString textOf(SortMode mode);

} // namespace zelno
