/*
 * Runs what a settings tile or menu entry does: where input is needed, it opens a dialog through
 * dialogNotifierProvider, waits for the answer and writes it through the preference's notifier.
 * The two input builders only describe such a dialog; editValue opens it and does the write. The
 * sharing actions go from lanAddress through lanSharingLink to the clipboard or the QR dialog, and
 * runMenuAction hands over to the option notifier. No state is kept between calls, but the
 * coroutines and the reset callbacks refer to the container, which has to outlive them.
 */
#include "features/settings/notifier/setting_tile_actions.h"

#include "core/localization/locale_preferences.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/debug_mode_notifier.h"
#include "core/preferences/preferences.h"
#include "core/utils/validators.h"
#include "features/settings/data/config_options.h"
#include "features/settings/model/lan_sharing.h"
#include "features/settings/model/url_test_interval.h"
#include "features/settings/notifier/config_option_notifier.h"
#include "platform/clipboard_port.h"
#include "quorvelcore/quorvel_core_service.h"

#include <cmath>

namespace zelno {

ValueTileInput<qint64> SettingTileActions::portInput(QString title) {
    return {
        .title = std::move(title),
        .validateInput = [](const QString& text) { return isPort(text); },
        .inputToValue = [](const QString& text) -> std::optional<qint64> {
            // Text that is empty or too large for qint64 leaves ok false, and the none returned
            // makes editValue write nothing.
            bool ok = false;
            const qint64 port = text.toLongLong(&ok);
            return ok ? std::optional(port) : std::nullopt;
        },
        .digitsOnly = true,
    };
}

ValueTileInput<OptionalRange> SettingTileActions::rangeInput(QString title, bool allowEmpty) {
    // No validateInput is set, so tryParse alone decides, and a text it refuses ends without a
    // write. allowEmpty is captured by value because the callback runs after this function has
    // returned.
    return {
        .title = std::move(title),
        .formatInputValue = [](const OptionalRange& range) -> std::optional<QString> { return range.format(); },
        .inputToValue = [allowEmpty](const QString& text) { return OptionalRange::tryParse(text, allowEmpty); },
    };
}

bool SettingTileActions::memoryLimitShown(ProviderContainer& container) {
    return !container.read(Preferences::disableMemoryLimit);
}

QCoro::Task<> SettingTileActions::setMemoryLimit(ProviderContainer& container, bool on) {
    // Inverted like the reading above: switching the limit on stores false.
    co_await container.notifier(Preferences::disableMemoryLimit).update(!on);
}

QCoro::Task<> SettingTileActions::setDebugMode(ProviderContainer& container, bool on) {
    ProviderContainer* scope = &container;
    // Switching off stores at once; only switching on waits for the notice.
    if (on) {
        const auto t = co_await scope->future(translationsProvider);
        auto notice = scope->notifier(dialogNotifierProvider)
                          .showOk(QStringLiteral("Debug mode"), t->pages.settings.general.debugModeMsg());
        co_await std::move(notice);
    }
    // Built before its first write, which needs the entry it opens.
    scope->read(debugModeNotifierProvider);
    co_await scope->notifier(debugModeNotifierProvider).update(on);
}

QCoro::Task<> SettingTileActions::editUrlTestInterval(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    const auto t = co_await scope->future(translationsProvider);
    // A stored 600 s starts the slider at 10; closing it at 12.7 stores 12 minutes.
    const double start = UrlTestInterval::sliderStart(scope->read(ConfigOptions::urlTestInterval));
    ResetAction reset = [scope] { return scope->notifier(ConfigOptions::urlTestInterval).reset(); };
    // The label uses the same fromSlider as the write at the end, so the text shown belongs to the
    // value that would be stored. It holds its own copy of `t`, as it is handed to the dialog.
    auto label = [t](double position) {
        return UrlTestInterval::approximate(UrlTestInterval::fromSlider(position), *t);
    };
    auto shown = scope->notifier(dialogNotifierProvider)
                     .showSettingSlider(t->pages.settings.general.urlTestInterval(), start, std::move(reset), label);
    const std::optional<double> position = co_await std::move(shown);
    if (!position)
        co_return;
    co_await scope->notifier(ConfigOptions::urlTestInterval).update(UrlTestInterval::fromSlider(*position));
}

QCoro::Task<> SettingTileActions::editLanSharingPassword(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    const auto t = co_await scope->future(translationsProvider);
    SettingInputOptions<QString> options{
        .title = t->pages.settings.inbound.lanSharingPassword(),
        .value = scope->read(ConfigOptions::lanSharingPassword),
        .onReset = [scope] { return scope->notifier(ConfigOptions::lanSharingPassword).reset(); },
        .secret = true,
    };
    auto shown = scope->notifier(dialogNotifierProvider).showSettingInput<QString>(std::move(options));
    const std::optional<QString> password = co_await std::move(shown);
    if (password)
        co_await scope->notifier(ConfigOptions::lanSharingPassword).update(*password);
}

std::optional<QString> SettingTileActions::lanSharingLink(ProviderContainer& container,
                                                          const std::expected<QString, QString>& lanAddress) {
    // The reason inside `lanAddress` is not shown; callers need only check for none and stop.
    if (!lanAddress) {
        const auto t = container.read(translationsProvider).requireValue();
        container.read(inAppNotificationControllerProvider)->showErrorToast(t->pages.settings.inbound.lanIPError());
        return std::nullopt;
    }
    return LanSharing::link(*lanAddress, container.read(ConfigOptions::mixedPort),
                            container.read(ConfigOptions::lanSharingPassword));
}

QCoro::Task<std::expected<QString, QString>> SettingTileActions::lanAddress(ProviderContainer* container) {
    // Turns the core's answer into plain text or an error text, so the sharing actions need not
    // know the answer's type.
    const auto answer = co_await container->read(quorvelCoreServiceProvider)->getLANIP();
    if (!answer)
        co_return std::unexpected(answer.error());
    co_return QString::fromStdString(answer->ip());
}

QCoro::Task<> SettingTileActions::copyLanSharingLink(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    const auto address = co_await lanAddress(scope);
    const std::optional<QString> link = lanSharingLink(*scope, address);
    if (!link)
        co_return;
    // The toast comes after the write is done, so a write that throws reports no success.
    co_await scope->read(clipboardPortProvider)->setText(*link);
    const auto t = scope->read(translationsProvider).requireValue();
    scope->read(inAppNotificationControllerProvider)->showSuccessToast(t->common.msg.export_.clipboard.success());
}

QCoro::Task<> SettingTileActions::showLanSharingQrCode(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    const auto address = co_await lanAddress(scope);
    const std::optional<QString> link = lanSharingLink(*scope, address);
    if (!link)
        co_return;
    // A link exists only when `address` holds a value, so dereferencing it here is valid.
    const QString caption = LanSharing::maskedLink(*address, scope->read(ConfigOptions::mixedPort),
                                                   scope->read(ConfigOptions::lanSharingPassword));
    co_await scope->notifier(dialogNotifierProvider).showQrCode(LanSharing::qrData(*link), caption);
}

QCoro::Task<> SettingTileActions::runMenuAction(ProviderContainer& container, SettingsMenuAction action) {
    ProviderContainer* scope = &container;
    // Used by the exports and the reset. The import branch waits for its dialog first and then
    // fetches the notifier again, instead of using this reference from before the wait.
    auto& options = scope->notifier(configOptionNotifierProvider);
    switch (action) {
    case SettingsMenuAction::importFromClipboard:
    case SettingsMenuAction::importFromFile: {
        // Both sources share one question; `action` picks the source only after a yes, so a
        // refusal leaves the clipboard unread and the file dialog closed.
        const auto t = co_await scope->future(translationsProvider);
        auto asking =
            scope->notifier(dialogNotifierProvider)
                .showConfirmation(t->common.msg.import_.confirm(), t->dialogs.confirmation.settings.import_.msg());
        if (!co_await std::move(asking))
            co_return;
        if (action == SettingsMenuAction::importFromClipboard)
            co_await scope->notifier(configOptionNotifierProvider).importFromClipboard();
        else
            co_await scope->notifier(configOptionNotifierProvider).importFromJsonFile();
        co_return;
    }
    case SettingsMenuAction::exportAnonymousToClipboard:
        // The argument is excludePrivate: true for the anonymous entries, false for the full ones.
        co_await options.exportJsonClipboard(true);
        co_return;
    case SettingsMenuAction::exportAnonymousToFile:
        co_await options.exportJsonFile(true);
        co_return;
    case SettingsMenuAction::exportAllToClipboard:
        co_await options.exportJsonClipboard(false);
        co_return;
    case SettingsMenuAction::exportAllToFile:
        co_await options.exportJsonFile(false);
        co_return;
    case SettingsMenuAction::reset:
        co_await options.resetOption();
        co_return;
    }
}

} // namespace zelno
