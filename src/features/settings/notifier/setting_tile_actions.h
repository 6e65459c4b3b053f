#pragma once

#include "core/preferences/preferences_notifier.h"
#include "core/utils/optional_range.h"
#include "features/common/data/dialog_notifier.h"
#include "state/text_form.h"

#include <QString>
#include <expected>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelno {

// How a value tile turns its preference into the input dialog's text and back.
template <typename T> struct ValueTileInput {
    QString title{};
    // The text the dialog starts with; the value's text form without one.
    std::function<std::optional<QString>(const T&)> formatInputValue{};
    // A refused text closes the dialog without a value.
    std::function<bool(const QString&)> validateInput{};
    // None writes nothing; without a mapping only a text preference takes the entered text.
    std::function<std::optional<T>(const QString&)> inputToValue{};
    bool digitsOnly = false;
    // A password or key, typed without being shown.
    bool secret = false;
};

// The settings menu's entries, in the menu's order.
enum class SettingsMenuAction {
    importFromClipboard,
    importFromFile,
    exportAnonymousToClipboard,
    exportAnonymousToFile,
    exportAllToClipboard,
    exportAllToFile,
    reset,
};

// What the settings tiles and the settings menu do when used. Each writes only after its dialog closed with a
// value, and awaits the write.
class SettingTileActions final {
public:
    SettingTileActions() = delete;

    // The input dialog over `preference`; its reset action resets the preference.
    template <typename T, typename P>
    static QCoro::Task<> editValue(ProviderContainer& container,
                                   const NotifierProvider<PreferencesNotifier<T, P>>& preference,
                                   ValueTileInput<T> input);
    // A port: digits only, the port check, then the number.
    static ValueTileInput<qint64> portInput(QString title);
    // A range typed as one number or two joined by "-"; the empty text is the empty range only where allowed.
    static ValueTileInput<OptionalRange> rangeInput(QString title, bool allowEmpty);

    // The memory-limit switch shows, and stores, the negation of "disable_memory_limit".
    static bool memoryLimitShown(ProviderContainer& container);
    static QCoro::Task<> setMemoryLimit(ProviderContainer& container, bool on);
    // Turning debug mode on is stored only once its restart notice was closed.
    static QCoro::Task<> setDebugMode(ProviderContainer& container, bool on);
    // The slider of whole minutes; a returned position is stored truncated.
    static QCoro::Task<> editUrlTestInterval(ProviderContainer& container);

    // The password dialog; any text it returns is stored, the empty text included.
    static QCoro::Task<> editLanSharingPassword(ProviderContainer& container);
    // The sharing link for the core's LAN address, or none after the error toast when there is no address.
    static std::optional<QString> lanSharingLink(ProviderContainer& container,
                                                 const std::expected<QString, QString>& lanAddress);
    static QCoro::Task<> copyLanSharingLink(ProviderContainer& container);
    // The QR dialog carries the link; its caption shows the link with the password masked.
    static QCoro::Task<> showLanSharingQrCode(ProviderContainer& container);

    // Imports ask first; reset does not.
    static QCoro::Task<> runMenuAction(ProviderContainer& container, SettingsMenuAction action);

private:
    static QCoro::Task<std::expected<QString, QString>> lanAddress(ProviderContainer* container);
};

template <typename T, typename P>
QCoro::Task<> SettingTileActions::editValue(ProviderContainer& container,
                                            const NotifierProvider<PreferencesNotifier<T, P>>& preference,
                                            ValueTileInput<T> input) {
    ProviderContainer* scope = &container;
    const auto* stored = &preference;
    auto& notifier = scope->notifier(*stored);
    std::optional<QList<QString>> offered;
    if (const auto& possible = notifier.possibleValues()) {
        offered.emplace();
        for (const T& value : *possible)
            offered->push_back(describe(value));
    }
    const T current = scope->read(*stored);
    SettingInputOptions<QString> options{
        .title = input.title,
        .value = SettingDialogRules::initialText<T>(current, input.formatInputValue),
        .onReset = [scope, stored] { return scope->notifier(*stored).reset(); },
        .digitsOnly = input.digitsOnly,
        .possibleValues = std::move(offered),
        .validator = input.validateInput,
        .secret = input.secret,
    };
    auto shown = scope->notifier(dialogNotifierProvider).showSettingInput<QString>(std::move(options));
    const std::optional<QString> text = co_await std::move(shown);
    if (!text)
        co_return;
    std::optional<T> value;
    if (input.inputToValue)
        value = input.inputToValue(*text);
    else if constexpr (std::is_same_v<T, QString>)
        value = *text;
    if (!value)
        co_return;
    auto write = scope->notifier(*stored).update(std::move(*value));
    co_await std::move(write);
}

} // namespace zelno
