#pragma once

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace zelno {

// What the profile actions share: their value is idle (data false), loading, done (data true) or failed.
class ProfileAction final {
public:
    ProfileAction() = delete;

    // Runs `body`: its completion gives data true, anything it throws the error value.
    static QCoro::Task<AsyncValue<bool>> guard(std::function<QCoro::Task<>()> body);
    // A cancelled download ends an action without a word to the user.
    static bool isCancelledByUser(const AsyncValue<bool>& value);
    // The success toast for a done value, the alert titled `failureTitle` for a failed one.
    static void report(ProviderContainer& container, const AsyncValue<bool>& value, const QString& successText,
                       const QString& failureTitle);
};

} // namespace zelno
