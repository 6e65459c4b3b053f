/*
 * Carries out the commands of a profile's tile by handing them to other notifiers and the
 * clipboard. Each command takes its profile or identifier by value, since the tile may change or
 * go while the coroutine waits; the container is a reference and must outlive the call. Both ways
 * of sharing start from shareLinkOf, whose empty result means there is nothing to share. Where a
 * callback tells whether the tile is still shown, it is asked after the wait and holds back only
 * the message, not the work.
 */
#include "features/profile/notifier/profile_tile_actions.h"

#include "core/links/link_parser.h"
#include "core/localization/locale_preferences.h"
#include "core/model/error_presenter.h"
#include "core/notification/custom_toast.h"
#include "core/notification/in_app_notification_controller.h"
#include "features/common/data/dialog_notifier.h"
#include "features/profile/notifier/profiles_notifier.h"
#include "features/profile/notifier/update_profile_notifier.h"
#include "platform/clipboard_port.h"

namespace zelno::profile_tile_actions {

namespace {

// The profile's link with its name as fragment; empty for a local profile or a link that cannot be parsed.
QString shareLinkOf(const ProfileEntity& profile) {
    // Null for a local profile, which has no link to share.
    const RemoteProfileEntity* remote = profile.remote();
    return remote ? LinkParser::generateSubShareLink(remote->url, remote->name) : QString();
}

// Why a selection failed, in a sentence: the failure's own reason, its details where it has them.
QString selectionFailureText(const Translations& t, const ProfileFailure& failure) {
    const ErrorPair pair = errorToPair(t, failure);
    return t.pages.profiles.msg.select.failure(pair.message.value_or(pair.type));
}

} // namespace

QCoro::Task<> update(ProviderContainer& container, ProfileEntity profile) {
    // Points into the coroutine's own copy of the profile, so it stays valid across the co_await
    // below.
    const RemoteProfileEntity* remote = profile.remote();
    if (!remote)
        co_return;
    // There is one updater per profile identifier, so a running update holds back only a second
    // one of the same profile.
    auto& updater = container.notifier(updateProfileNotifierProvider(remote->id));
    if (updater.state().isLoading())
        co_return;
    co_await updater.updateProfile(*remote);
}

QCoro::Task<> copyShareLink(ProviderContainer& container, ProfileEntity profile, std::function<bool()> stillShown) {
    const QString link = shareLinkOf(profile);
    if (link.isEmpty())
        co_return;
    co_await container.read(clipboardPortProvider)->setText(link);
    // The link is on the clipboard by now; only the toast is left out.
    if (!stillShown())
        co_return;
    const auto t = container.read(translationsProvider).requireValue();
    container.read(inAppNotificationControllerProvider)->showSuccessToast(t->common.msg.export_.clipboard.success());
}

QCoro::Task<> showShareQr(ProviderContainer& container, ProfileEntity profile) {
    QString link = shareLinkOf(profile);
    // Keeps a dialog without a code from opening.
    if (link.isEmpty())
        co_return;
    co_await container.notifier(dialogNotifierProvider).showQrCode(std::move(link), profile.name());
}

QCoro::Task<> exportJson(ProviderContainer& container, ProfileEntity profile) {
    // The result is not looked at here: exportConfigToClipboard logs a failure and shows the
    // success toast itself.
    co_await container.notifier(profilesNotifierProvider).exportConfigToClipboard(std::move(profile));
}

QCoro::Task<> confirmDelete(ProviderContainer& container, ProfileEntity profile) {
    const auto t = container.read(translationsProvider).requireValue();
    // Refers into the translations held by t, so t must stay in scope while the texts are used.
    const auto& texts = t->dialogs.confirmation.profile.delete_;
    auto confirmation = container.notifier(dialogNotifierProvider).showConfirmation(texts.title(), texts.msg());
    const bool confirmed = co_await std::move(confirmation);
    if (!confirmed)
        co_return;
    // deleteProfile ends the connection first when the profile is the active one, and reports
    // success itself, so no toast is shown here.
    co_await container.notifier(profilesNotifierProvider).deleteProfile(std::move(profile));
}

QCoro::Task<std::expected<void, ProfileFailure>> select(ProviderContainer& container, QString id,
                                                        std::function<ToastLayer*()> tileLayer) {
    auto selection = container.notifier(profilesNotifierProvider).selectActiveProfile(std::move(id));
    auto selected = co_await std::move(selection);
    if (!selected) {
        // Asked only after a failure, so the answer fits that moment. Without a layer the toast is
        // skipped, but the caller still gets the failure.
        if (ToastLayer* layer = tileLayer()) {
            const auto t = container.read(translationsProvider).requireValue();
            const CustomToast toast{selectionFailureText(*t, selected.error()), AlertType::error, QString(),
                                    Millis(5000)};
            toast.show(layer);
        }
    }
    co_return selected;
}

} // namespace zelno::profile_tile_actions
