/*
 * Gives every log failure the same translated title, whatever the failure holds.
 */
#include "features/log/model/log_failure.h"

namespace zelno {

ErrorPair present(const LogFailure&, const TextLookup& t) {
    return ErrorPair{.type = t.text(QStringLiteral("errors.unexpected"))};
}

} // namespace zelno
