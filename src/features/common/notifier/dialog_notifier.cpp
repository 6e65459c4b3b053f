/*
 * Shows the app's dialogs and turns their answers into plain results. Each operation fills in a
 * request and passes it to `show`, which finds the host through the root navigator key and waits
 * for a `DialogAnswer`. The operation then reduces that answer to a bool, an optional value or
 * nothing. Closing the window is the exception: there the answer is acted on here, through the
 * window notifier and the stored close action.
 */
#include "features/common/notifier/dialog_notifier.h"

#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "features/settings/data/config_options.h"
#include "features/window/notifier/window_notifier.h"

namespace zelno {

namespace {

// Cancelled, reset, chosen and dismissed answers all count as not accepted, so callers that need
// one of those must look at `kind` themselves.
bool isAccepted(const DialogAnswer& answer) {
    return answer.kind == DialogAnswer::Kind::accepted;
}

// Not awaited by the dialog; a failure only reaches the log.
QCoro::Task<> detachTask(QCoro::Task<> task, QString what) {
    // Nobody awaits this coroutine, so an exception has to be caught here to be noticed at all.
    // Both parameters are taken by value and so live in the coroutine's frame after the caller has
    // moved on.
    try {
        co_await std::move(task);
    } catch (...) {
        Logger::forType<DialogNotifier>().warning(what + QStringLiteral(" failed"),
                                                  describeError(std::current_exception()));
    }
}

} // namespace

bool DialogNotifier::build(Ref&) {
    return true;
}

QCoro::Task<DialogAnswer> DialogNotifier::show(ProviderContainer* container, DialogRequest request) {
    const auto host = container->read(rootNavKeyProvider)->host();
    // Without a host the answer is the same as for a dialog the user dismissed, so callers need no
    // separate case: a confirmation gives false and a setting gives no value.
    if (!host)
        co_return DialogAnswer::dismissed();
    co_return co_await host->showDialog(std::move(request));
}

QCoro::Task<bool> DialogNotifier::showConfirmation(QString title, QString message,
                                                   std::optional<QString> positiveBtnTxt) {
    dialog::Confirmation request{std::move(title), std::move(message), std::move(positiveBtnTxt)};
    DialogRequest shown = std::move(request);
    co_return isAccepted(co_await show(container(), std::move(shown)));
}

QCoro::Task<> DialogNotifier::showOk(QString title, QString message) {
    DialogRequest shown = dialog::Ok{std::move(title), std::move(message)};
    co_await show(container(), std::move(shown));
}

QCoro::Task<> DialogNotifier::showCustomAlertFromErr(QString title, std::optional<QString> message) {
    // With no message the title takes the message's field and the alert's own title stays empty.
    dialog::CustomAlert request = message ? dialog::CustomAlert{std::move(title), std::move(*message)}
                                          : dialog::CustomAlert{std::nullopt, std::move(title)};
    DialogRequest shown = std::move(request);
    co_await show(container(), std::move(shown));
}

QCoro::Task<std::optional<QString>>
DialogNotifier::showSettingText(QString title, std::function<std::optional<QString>(const QString&)> validator,
                                QString value) {
    dialog::SettingText request{std::move(title), std::move(value), std::move(validator)};
    DialogRequest shown = std::move(request);
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    // No value means the dialog was not accepted. An accepted blank text still returns a value,
    // the empty string, so callers can tell clearing a setting from leaving it alone.
    if (!isAccepted(answer))
        co_return std::nullopt;
    co_return answer.text.trimmed();
}

QCoro::Task<std::optional<double>> DialogNotifier::showSettingSlider(QString title, double value, ResetAction onReset,
                                                                     std::function<QString(double)> labelBuilder) {
    dialog::SettingSlider request{.title = std::move(title), .value = value, .labelBuilder = std::move(labelBuilder)};
    DialogRequest shown = std::move(request);
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    // A reset is carried out here and awaited before the result is returned. It is not an
    // acceptance, so the caller then gets no value and has nothing further to store. An empty
    // `onReset` is skipped.
    if (answer.kind == DialogAnswer::Kind::reset && onReset)
        co_await onReset();
    if (!isAccepted(answer))
        co_return std::nullopt;
    co_return answer.number;
}

QCoro::Task<std::optional<std::vector<config::Protocol>>>
DialogNotifier::showSettingCheckbox(QString title, std::vector<config::Protocol> selected,
                                    std::map<QString, QString> texts) {
    dialog::SettingCheckbox request{std::move(title), std::move(selected), std::move(texts)};
    DialogRequest shown = std::move(request);
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    if (!isAccepted(answer))
        co_return std::nullopt;
    co_return answer.selection;
}

QCoro::Task<std::optional<ActionsAtClosing>> DialogNotifier::showActionAtClosing(ActionsAtClosing current) {
    // The dialog answers with a position in this list, so the order matters: index 0 means ask, 1
    // hide and 2 exit.
    static constexpr std::array<ActionsAtClosing, 3> actions{ActionsAtClosing::ask, ActionsAtClosing::hide,
                                                             ActionsAtClosing::exit};
    DialogRequest shown = dialog::ActionAtClosing{current};
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    // The range check keeps the array access valid: an index of -1 or 3 gives no value, as does an
    // answer of another kind.
    if (answer.kind != DialogAnswer::Kind::chosen || answer.index < 0 || answer.index >= int(actions.size()))
        co_return std::nullopt;
    co_return actions[answer.index];
}

QCoro::Task<> DialogNotifier::showWindowClosing() {
    ProviderContainer* scope = container();
    DialogRequest shown = dialog::WindowClosing{};
    const DialogAnswer answer = co_await show(scope, std::move(shown));
    auto& actionAtClose = scope->notifier(Preferences::actionAtClose);
    auto& window = scope->notifier(windowNotifierProvider);
    // Accepting exits and cancelling hides the window. Any other answer, such as a dismissal,
    // matches neither branch, so the window stays as it is and nothing is stored, even with the
    // box ticked.
    if (isAccepted(answer)) {
        if (answer.checked)
            detachTask(actionAtClose.update(ActionsAtClosing::exit), QStringLiteral("storing the close action"));
        // Detached, so this task does not wait for the exit and a failure is only logged. Hiding,
        // below, is awaited, and its failure reaches the caller.
        detachTask(window.exit(), QStringLiteral("exiting"));
    } else if (answer.kind == DialogAnswer::Kind::cancelled) {
        if (answer.checked)
            detachTask(actionAtClose.update(ActionsAtClosing::hide), QStringLiteral("storing the close action"));
        co_await window.hide();
    }
}

QCoro::Task<> DialogNotifier::showNoActiveProfile() {
    DialogRequest shown = dialog::NoActiveProfile{};
    co_await show(container(), std::move(shown));
}

QCoro::Task<> DialogNotifier::showSortProfiles() {
    DialogRequest shown = dialog::SortProfiles{};
    co_await show(container(), std::move(shown));
}

QCoro::Task<> DialogNotifier::showProxyInfo(qcore::OutboundInfo outbound) {
    DialogRequest shown = dialog::ProxyInfo{std::move(outbound)};
    co_await show(container(), std::move(shown));
}

QCoro::Task<bool> DialogNotifier::showPsiphonLicense() {
    DialogRequest shown = dialog::ChainLicense{ChainMode::psiphon};
    co_return isAccepted(co_await show(container(), std::move(shown)));
}

QCoro::Task<bool> DialogNotifier::showWarpLicense() {
    DialogRequest shown = dialog::ChainLicense{ChainMode::warp};
    co_return isAccepted(co_await show(container(), std::move(shown)));
}

QCoro::Task<bool> DialogNotifier::showExperimentalFeatureNotice() {
    ProviderContainer* scope = container();
    const bool experimental = scope->read(ConfigOptions::hasExperimentalFeatures);
    const bool disabled = scope->read(disableExperimentalFeatureNoticeProvider);
    // True here means that the caller may go on, not that the user agreed to something: it is
    // returned without a dialog when no experimental feature is in use or the notice is turned
    // off.
    if (!experimental || disabled)
        co_return true;
    DialogRequest shown = dialog::ExperimentalNotice{};
    co_return isAccepted(co_await show(scope, std::move(shown)));
}

QCoro::Task<> DialogNotifier::showQrCode(QString data, QString message) {
    DialogRequest shown = dialog::QrCode{std::move(data), std::move(message)};
    co_await show(container(), std::move(shown));
}

QCoro::Task<bool> DialogNotifier::showUpdate(QString latestVersion, QString releaseNotes) {
    DialogRequest shown = dialog::Update{std::move(latestVersion), std::move(releaseNotes)};
    co_return isAccepted(co_await show(container(), std::move(shown)));
}

} // namespace zelno

ZELNO_NOTIFIER_PROVIDER_INSTANCES(, zelno::DialogNotifier)
