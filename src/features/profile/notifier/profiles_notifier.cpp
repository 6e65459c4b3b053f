/*
 * Streams the sorted list of profiles, and selects, deletes or exports a single one. The actions
 * write through the repository and do not set the list themselves. Each action copies the logger
 * and takes the container before its first co_await and uses only these afterwards, so it does not
 * read the notifier again. profileRepositoryProvider must already have its value, because
 * requireValue does not wait for it. Repository failures are logged and returned as the result,
 * which leaves showing them to the caller.
 */
#include "features/profile/notifier/profiles_notifier.h"

#include "core/localization/locale_preferences.h"
#include "core/model/failure_error.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/haptic_service.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profiles_sort_notifier.h"
#include "features/settings/data/config_options.h"
#include "platform/clipboard_port.h"

namespace zelno {

namespace {

using ActiveValue = AsyncValue<std::optional<ProfileEntity>>;

// The active profile once the store has delivered the deletion: a value still naming the deleted profile is stale.
QCoro::Task<std::optional<ProfileEntity>> activeAfterDeleting(ProviderContainer& container, QString deletedId) {
    const auto found = std::make_shared<Completion<std::optional<ProfileEntity>>>();
    // With A deleted, a value still naming A is passed over, while B or no active profile settles
    // the wait. Loading values are passed over too, and an error ends the wait as a failure. If A
    // was not active, the current value settles it at once.
    const auto settle = [found, deletedId](const ActiveValue& value) {
        if (value.isError()) {
            found->fail(value.error());
            return;
        }
        if (!value.isData())
            return;
        const std::optional<ProfileEntity>& active = *value.valueOrNull();
        if (!active || active->id() != deletedId)
            found->complete(active);
    };
    auto watching = container.listen(activeProfileProvider,
                                     [settle](const ActiveValue*, const ActiveValue& next) { settle(next); });
    // The current value is checked as well, since no further change may come. Listening starts
    // first, so a change in between is not missed.
    settle(watching.read());
    co_return co_await found->wait();
}

} // namespace

Stream<std::vector<ProfileEntity>> ProfilesNotifier::build(Ref& ref) {
    // The order is watched, so another choice of sorting builds a new stream; the repository is
    // only read.
    const ProfilesSortOrder order = ref.watch(profilesSortNotifierProvider);
    const auto repository = ref.read(profileRepositoryProvider).requireValue();
    return repository->watchAll(order.by, order.mode)
        .map([](const std::expected<std::vector<ProfileEntity>, ProfileFailure>& listed) {
            // Thrown, so that a failed listing does not pass for an empty list.
            if (!listed)
                throwFailure(listed.error());
            return *listed;
        });
}

TaskEither<void, ProfileFailure> ProfilesNotifier::selectActiveProfile(QString id) {
    const Logger logger = m_logger;
    ProviderContainer& container = ref().container();
    logger.debug(QStringLiteral("changing active profile to: [") + id + u']');
    co_await container.notifier(hapticServiceProvider).lightImpact();
    const auto repository = container.read(profileRepositoryProvider).requireValue();
    // This result goes back unchanged; the tile's select turns its error into a toast.
    const auto selected = co_await repository->setAsActive(id);
    if (!selected)
        logger.warning(QStringLiteral("failed to set [") + id + QStringLiteral("] as active profile"),
                       textOf(selected.error()));
    co_return selected;
}

TaskEither<void, ProfileFailure> ProfilesNotifier::deleteProfile(ProfileEntity profile) {
    const Logger logger = m_logger;
    ProviderContainer& container = ref().container();
    logger.debug(QStringLiteral("deleting profile: ") + profile.name());
    // The connection is ended before the repository is asked to delete the profile it may be
    // using. Whether the profile is active comes from the caller's copy, not from a fresh lookup.
    if (profile.active())
        co_await container.notifier(connectionNotifierProvider).abortConnection();
    const auto repository = container.read(profileRepositoryProvider).requireValue();
    const auto deleted = co_await repository->deleteById(profile.id(), profile.active());
    if (!deleted) {
        logger.warning(QStringLiteral("failed to delete profile"), textOf(deleted.error()));
        co_return deleted;
    }
    logger.info(QStringLiteral("successfully deleted profile, was active? [") +
                (profile.active() ? QStringLiteral("true") : QStringLiteral("false")) + u']');
    const auto t = container.read(translationsProvider).requireValue();
    container.read(inAppNotificationControllerProvider)->showSuccessToast(t->pages.profiles.msg.delete_.success());
    // The preferences below may take over the active profile, so this waits until the active one
    // is no longer the deleted one.
    const std::optional<ProfileEntity> active = co_await activeAfterDeleting(container, profile.id());
    const std::optional<QString> activeId = active ? std::optional(active->id()) : std::nullopt;
    // Neither preference may go on naming the deleted profile. With A deleted and B active, one
    // naming A changes to B, and one naming C stays as it is; with no active profile, the one
    // naming A is reset.
    for (const auto* chainProfileId : {&ConfigOptions::extraSecurityProfileId, &ConfigOptions::unblockerProfileId}) {
        if (container.read(*chainProfileId) != profile.id())
            continue;
        auto& preference = container.notifier(*chainProfileId);
        // The store keeps no empty value: naming no profile is the preference's default.
        if (activeId)
            co_await preference.update(activeId);
        else
            co_await preference.reset();
    }
    co_return {};
}

TaskEither<void, ProfileFailure> ProfilesNotifier::exportConfigToClipboard(ProfileEntity profile) {
    const Logger logger = m_logger;
    ProviderContainer& container = ref().container();
    const auto repository = container.read(profileRepositoryProvider).requireValue();
    const auto config = co_await repository->generateConfig(profile.id());
    if (!config) {
        logger.warning(QStringLiteral("error generating config"), textOf(config.error()));
        // Wrapped anew, because the configuration result carries a text on success while this
        // method's result carries nothing.
        co_return std::unexpected(config.error());
    }
    // Awaited before the toast, so success is announced only after the clipboard call has
    // completed.
    co_await container.read(clipboardPortProvider)->setText(*config);
    const auto t = container.read(translationsProvider).requireValue();
    container.read(inAppNotificationControllerProvider)->showSuccessToast(t->common.msg.export_.clipboard.success());
    co_return {};
}

} // namespace zelno
