#pragma once

#include "qcore.pb.h"

#include <QString>

namespace zelno {

// How fast a tested outbound answered: under 800 ms, under 1500 ms, or slower (a timeout included).
enum class DelayBand { fast, medium, slow };

// The proxies grid's column count: one per full 268 logical pixels of width, at least one.
int proxyGridColumns(int width);

// The delay as a tile shows it: nothing while untested (0), the number of milliseconds up to 65000, "×" above.
QString delayText(std::int32_t delay);
DelayBand delayBand(std::int32_t delay);

// What follows a group item's type: " (" and the display tag of its selected member, trimmed, and ")"; nothing
// for a plain outbound.
QString groupSelectionSuffix(const qcore::OutboundInfo& item);

} // namespace zelno
