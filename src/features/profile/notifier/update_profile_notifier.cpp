#include "features/profile/notifier/update_profile_notifier.h"

#include "core/localization/locale_preferences.h"
#include "core/model/failure_error.h"
#include "core/preferences/haptic_service.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_action.h"

namespace zelno {

AsyncValue<bool> UpdateProfileNotifier::build(Ref& ref) {
    ref.listenSelf<AsyncValue<bool>>([this](const AsyncValue<bool>*, const AsyncValue<bool>& next) {
        const auto t = this->ref().read(translationsProvider).requireValue();
        ProfileAction::report(this->ref().container(), next, t->pages.profiles.msg.update.success(),
                              t->pages.profiles.msg.update.failure());
    });
    return AsyncValue<bool>::data(false);
}

QCoro::Task<> UpdateProfileNotifier::updateProfile(RemoteProfileEntity profile) {
    if (state().isLoading())
        co_return;
    const Lifetime owner = lifetime();
    setState(AsyncValue<bool>::loading());
    co_await ref().notifier(hapticServiceProvider).lightImpact();
    if (!owner.alive())
        co_return;
    // Named before awaiting: GCC 12 destroys a lambda made inside a co_await expression twice.
    std::function<QCoro::Task<>()> body = [this, profile] { return update(profile); };
    AsyncValue<bool> outcome = co_await ProfileAction::guard(std::move(body));
    if (owner.alive())
        setState(std::move(outcome));
}

// The notifier outlives the update: its provider stays for 60 s after the last listener left.
QCoro::Task<> UpdateProfileNotifier::update(RemoteProfileEntity profile) {
    const Lifetime owner = lifetime();
    const Logger logger = m_logger;
    const auto repository = co_await ref().future(profileRepositoryProvider);
    // By identifier: the profile as stored, never another one whose link contains this one, and not brought back
    // when it was deleted meanwhile.
    const auto updated = co_await repository->update(profile.id);
    if (!updated) {
        logger.warning(QStringLiteral("failed to update profile"), textOf(updated.error()));
        throwFailure(updated.error());
    }
    logger.info(QStringLiteral("successfully updated profile"));
    if (!owner.alive())
        co_return;
    const std::optional<ProfileEntity> active = co_await ref().future(activeProfileProvider);
    if (!owner.alive() || !active || active->id() != profile.id)
        co_return;
    co_await ref().notifier(connectionNotifierProvider).reconnect(ProfileEntity(profile));
}

} // namespace zelno
