/*
 * Gives the same translated error type for every stats failure.
 */
#include "features/stats/model/stats_failure.h"

namespace zelno {

ErrorPair present(const StatsFailure&, const TextLookup& t) {
    return ErrorPair{.type = t.text(QStringLiteral("errors.unexpected"))};
}

} // namespace zelno
