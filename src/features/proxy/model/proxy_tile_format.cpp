/*
 * Stateless helpers that turn an outbound's delay, a group's selection and the grid's width into
 * what the proxy tiles show.
 */
#include "features/proxy/model/proxy_tile_format.h"

#include <algorithm>

namespace zelno {

namespace {

constexpr int kCellWidth = 268;
constexpr std::int32_t kTimeoutAbove = 65000;

} // namespace

int proxyGridColumns(int width) {
    // Integer division drops a partial column: 267 gives 0, raised to 1, and 803 still gives 2.
    return std::max(1, width / kCellWidth);
}

QString delayText(std::int32_t delay) {
    if (delay == 0)
        return {};
    return delay > kTimeoutAbove ? QStringLiteral("×") : QString::number(delay);
}

DelayBand delayBand(std::int32_t delay) {
    // An untested 0 lands in the fast band too.
    if (delay < 800)
        return DelayBand::fast;
    if (delay < 1500)
        return DelayBand::medium;
    return DelayBand::slow;
}

QString groupSelectionSuffix(const qcore::OutboundInfo& item) {
    if (!item.isgroup())
        return {};
    return QStringLiteral(" (") + QString::fromStdString(item.groupselectedtagdisplay()).trimmed() + u')';
}

} // namespace zelno
