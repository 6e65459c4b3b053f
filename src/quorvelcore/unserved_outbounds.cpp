/*
 * Cuts the bracketed list out of a core message that has one fixed, case-sensitive wording.
 */
#include "quorvelcore/unserved_outbounds.h"

namespace zelno {

std::optional<QString> unservedKinds(const QString& coreReason) {
    const QString reason = coreReason.trimmed();
    const QString opening = QStringLiteral("no outbound the engine can serve (");
    // Only the closing bracket after the opening means an empty list, which counts as no match.
    if (!reason.startsWith(opening) || !reason.endsWith(u')') || reason.size() == opening.size() + 1)
        return std::nullopt;
    return reason.mid(opening.size(), reason.size() - opening.size() - 1);
}

} // namespace zelno
