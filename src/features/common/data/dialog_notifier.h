#pragma once

#include "core/preferences/actions_at_closing.h"
#include "core/preferences/preferences_notifier.h"
#include "features/common/data/dialog_host.h"
#include "features/common/model/setting_dialog_rules.h"

#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// Whether any option in use is experimental; none is yet.
extern const Provider<bool> hasExperimentalFeaturesProvider;
// Whether the notice about experimental features is switched off.
extern const PreferencesNotifier<bool>::ProviderType disableExperimentalFeatureNoticeProvider;

using ResetAction = std::function<QCoro::Task<>()>;

template <typename T> struct SettingInputOptions {
    QString title{};
    T value{};
    ResetAction onReset{};
    bool digitsOnly = false;
    std::function<T(const QString&)> mapTo{};
    std::optional<QList<T>> possibleValues{};
    std::function<bool(const QString&)> validator{};
    std::function<std::optional<QString>(const T&)> valueFormatter{};
    bool secret = false;
};

// The answer to the closing question: Close exits, Hide hides; `remember` when "remember" was ticked.
struct WindowClosingAnswer {
    ActionsAtClosing action;
    bool remember = false;
};

template <typename T> struct SettingPickerOptions {
    QString title{};
    T selected{};
    QList<T> options{};
    std::function<QString(const T&)> getTitle{};
    ResetAction onReset{};
    bool showFlag = false;
};

template <typename T> struct SettingRadioOptions {
    QString title{};
    QList<T> values{};
    T selected{};
    T defaultValue{};
    // Display texts by the value's text form; a value without one shows its text form.
    std::map<QString, QString> texts{};
};

// The one place that opens dialogs. Each operation shows its dialog on the root navigator and completes with the
// value the dialog closed with; a dismissal (Escape, a click outside) and a missing root give none (false for
// the yes/no operations). Callers never need a widget of their own:
//
//   auto& dialogs = container.notifier(dialogNotifierProvider);
//   if (co_await dialogs.showConfirmation(title, message)) ...
//   std::optional<qint64> port = co_await dialogs.showSettingInput<qint64>({.title = ..., .mapTo = ...});
class DialogNotifier final : public Notifier<bool> {
public:
    bool build(Ref& ref) override;

    QCoro::Task<bool> showConfirmation(QString title, QString message,
                                       std::optional<QString> positiveBtnTxt = std::nullopt);
    QCoro::Task<> showOk(QString title, QString message);
    // A presented error: the title alone when it has no message.
    QCoro::Task<> showCustomAlertFromErr(QString title, std::optional<QString> message);
    // The entered text, trimmed.
    QCoro::Task<std::optional<QString>>
    showSettingText(QString title, std::function<std::optional<QString>(const QString&)> validator, QString value = {});
    QCoro::Task<std::optional<double>> showSettingSlider(QString title, double value, ResetAction onReset,
                                                         std::function<QString(double)> labelBuilder);
    template <typename T> QCoro::Task<std::optional<T>> showSettingInput(SettingInputOptions<T> options);
    template <typename T> QCoro::Task<std::optional<T>> showSettingPicker(SettingPickerOptions<T> options);
    template <typename T> QCoro::Task<std::optional<T>> showSettingRadio(SettingRadioOptions<T> options);
    QCoro::Task<std::optional<std::vector<config::Protocol>>>
    showSettingCheckbox(QString title, std::vector<config::Protocol> selected, std::map<QString, QString> texts);
    QCoro::Task<std::optional<ActionsAtClosing>> showActionAtClosing(ActionsAtClosing current);
    // None when dismissed.
    QCoro::Task<std::optional<WindowClosingAnswer>> showWindowClosing();
    QCoro::Task<> showNoActiveProfile();
    QCoro::Task<> showSortProfiles();
    QCoro::Task<> showProxyInfo(qcore::OutboundInfo outbound);
    QCoro::Task<bool> showPsiphonLicense();
    QCoro::Task<bool> showWarpLicense();
    QCoro::Task<bool> showExperimentalFeatureNotice();
    QCoro::Task<> showQrCode(QString data, QString message);
    // Whether the user chose to download the newer version.
    QCoro::Task<bool> showUpdate(QString latestVersion, QString releaseNotes);

private:
    // The answer of `request`; dismissed when no root is mounted.
    static QCoro::Task<DialogAnswer> show(ProviderContainer* container, DialogRequest request);
    ProviderContainer* container() const { return &ref().container(); }
};

ZELNO_NOTIFIER_PROVIDER_INSTANCES(extern, DialogNotifier)
extern const NotifierProvider<DialogNotifier> dialogNotifierProvider;

template <typename T> QCoro::Task<std::optional<T>> DialogNotifier::showSettingInput(SettingInputOptions<T> options) {
    std::optional<QStringList> possible;
    if (options.possibleValues) {
        possible.emplace();
        for (const T& value : *options.possibleValues)
            possible->push_back(describe(value));
    }
    dialog::SettingInput request{
        .title = options.title,
        .text = SettingDialogRules::initialText<T>(options.value, options.valueFormatter),
        .digitsOnly = options.digitsOnly,
        .possibleValues = std::move(possible),
        .secret = options.secret,
    };
    DialogRequest shown = std::move(request);
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    if (answer.kind == DialogAnswer::Kind::reset && options.onReset)
        co_await options.onReset();
    if (answer.kind != DialogAnswer::Kind::accepted)
        co_return std::nullopt;
    co_return SettingDialogRules::okResult<T>(answer.text, options.validator, options.mapTo);
}

template <typename T> QCoro::Task<std::optional<T>> DialogNotifier::showSettingPicker(SettingPickerOptions<T> options) {
    dialog::SettingPicker request{.title = options.title, .showFlag = options.showFlag};
    for (qsizetype i = 0; i < options.options.size(); ++i) {
        request.labels << options.getTitle(options.options[i]);
        if (options.options[i] == options.selected)
            request.selected = static_cast<int>(i);
    }
    DialogRequest shown = std::move(request);
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    if (answer.kind == DialogAnswer::Kind::reset && options.onReset)
        co_await options.onReset();
    if (answer.kind != DialogAnswer::Kind::chosen || answer.index < 0 || answer.index >= options.options.size())
        co_return std::nullopt;
    co_return options.options[answer.index];
}

template <typename T> QCoro::Task<std::optional<T>> DialogNotifier::showSettingRadio(SettingRadioOptions<T> options) {
    dialog::SettingRadio request{.title = options.title};
    for (qsizetype i = 0; i < options.values.size(); ++i) {
        const QString form = describe(options.values[i]);
        const auto text = options.texts.find(form);
        request.labels << (text == options.texts.end() ? form : text->second);
        if (options.values[i] == options.selected)
            request.selected = static_cast<int>(i);
    }
    DialogRequest shown = std::move(request);
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    if (answer.kind == DialogAnswer::Kind::reset)
        co_return options.defaultValue;
    if (answer.kind != DialogAnswer::Kind::chosen || answer.index < 0 || answer.index >= options.values.size())
        co_return std::nullopt;
    co_return options.values[answer.index];
}

} // namespace zelno
