/*
 * Compares failures and renders the state of a user action as text. Both go through the error
 * helpers, because an exception_ptr by itself compares only by identity and has no text to show.
 */
#include "core/utils/async_mutation.h"

#include "core/model/error_text.h"

namespace zelno {

bool operator==(const AsyncMutationFail& a, const AsyncMutationFail& b) {
    return a.stackTrace == b.stackTrace && sameError(a.error, b.error);
}

QString textOf(const AsyncMutation& mutation) {
    struct Text {
        QString operator()(const AsyncMutationIdle&) const { return QStringLiteral("AsyncMutation.idle()"); }
        QString operator()(const AsyncMutationInProgress&) const {
            return QStringLiteral("AsyncMutation.inProgress()");
        }
        QString operator()(const AsyncMutationFail& fail) const {
            return QStringLiteral("AsyncMutation.fail(error: ") + errorText(fail.error) +
                   QStringLiteral(", stackTrace: ") + fail.stackTrace + u')';
        }
        QString operator()(const AsyncMutationSuccess&) const { return QStringLiteral("AsyncMutation.success()"); }
    };
    // std::visit needs an overload for each alternative, so a state added to the variant does not
    // compile until Text handles it.
    return std::visit(Text{}, mutation);
}

} // namespace zelno
