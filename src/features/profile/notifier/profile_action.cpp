/*
 * Turns the outcome of an action into an AsyncValue, and that value into what the user sees. guard
 * catches whatever its body throws; report then chooses between a toast, an alert and silence,
 * asking isCancelledByUser to keep a cancellation quiet.
 */
#include "features/profile/notifier/profile_action.h"

#include "core/localization/locale_preferences.h"
#include "core/model/error_presenter.h"
#include "core/model/failure_error.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/profile/model/profile_failure.h"

namespace zelno {

// The body is taken by value, so its captures live in this coroutine's frame until the task it
// started has ended.
QCoro::Task<AsyncValue<bool>> ProfileAction::guard(std::function<QCoro::Task<>()> body) {
    try {
        co_await body();
    } catch (...) {
        co_return AsyncValue<bool>::error(std::current_exception());
    }
    co_return AsyncValue<bool>::data(true);
}

bool ProfileAction::isCancelledByUser(const AsyncValue<bool>& value) {
    if (!value.isError())
        return false;
    // The error is held as an exception pointer, so its type shows only by throwing it again. An
    // exception other than a FailureError counts as not cancelled.
    try {
        std::rethrow_exception(value.error());
    } catch (const FailureError& error) {
        const ProfileFailure* failure = error.failure<ProfileFailure>();
        return failure && std::holds_alternative<ProfileCancelByUserFailure>(*failure);
    } catch (...) {
        return false;
    }
}

void ProfileAction::report(ProviderContainer& container, const AsyncValue<bool>& value, const QString& successText,
                           const QString& failureTitle) {
    if (value.isData() && *value.valueOrNull()) {
        container.read(inAppNotificationControllerProvider)->showSuccessToast(successText);
        return;
    }
    // Idle and loading values end here as well, without a message.
    if (!value.isError() || isCancelledByUser(value))
        return;
    const auto t = container.read(translationsProvider).requireValue();
    const ErrorPair alert = presentError(*t, value.error(), failureTitle);
    // Not awaited: report returns while the alert may still be open.
    detach(container.notifier(dialogNotifierProvider).showCustomAlertFromErr(alert.type, alert.message),
           QStringLiteral("showing the failure of a profile action"), Logger::forType<ProfileAction>());
}

} // namespace zelno
