/*
 * Turns each kind of dialog into an awaitable call with a typed result. An operation packs its
 * arguments into a request, passes it to show, which forwards it to the host of the root
 * navigator, and translates the kind of the answer into a value, a yes or no, or none. A missing
 * host counts as a dismissal, so callers have a single path for "no answer". No dialog state is
 * kept here between calls.
 */
#include "features/common/data/dialog_notifier.h"

#include "core/localization/locale_preferences.h"

namespace zelno {

// A constant false, which makes showExperimentalFeatureNotice agree at once without opening its
// dialog.
const Provider<bool> hasExperimentalFeaturesProvider =
    Provider<bool>(QStringLiteral("hasExperimentalFeatures"), [](Ref&) { return false; }).autoDispose();
// Defaults to false, so the notice is not suppressed until this preference is set.
const PreferencesNotifier<bool>::ProviderType disableExperimentalFeatureNoticeProvider =
    PreferencesNotifier<bool>::createAutoDispose(QStringLiteral("disable_experimental_feature_notice"), false);
const NotifierProvider<DialogNotifier> dialogNotifierProvider("dialogNotifierProvider");

namespace {

// Only an explicit acceptance counts; dismissed, cancelled, reset and chosen answers do not.
bool isAccepted(const DialogAnswer& answer) {
    return answer.kind == DialogAnswer::Kind::accepted;
}

} // namespace

// The state is a constant with no meaning of its own: callers use the notifier for its operations.
bool DialogNotifier::build(Ref&) {
    return true;
}

// The local shared pointer keeps the host alive until its dialog closes, even if the navigator
// lets go of it meanwhile. The request is taken by value so that it lives in the coroutine across
// the wait.
QCoro::Task<DialogAnswer> DialogNotifier::show(ProviderContainer* container, DialogRequest request) {
    const auto host = container->read(rootNavKeyProvider)->host();
    if (!host)
        co_return DialogAnswer::dismissed();
    co_return co_await host->showDialog(std::move(request));
}

// False covers both a refusal and a dismissal; a caller cannot tell them apart.
QCoro::Task<bool> DialogNotifier::showConfirmation(QString title, QString message,
                                                   std::optional<QString> positiveBtnTxt) {
    dialog::Confirmation request{std::move(title), std::move(message), std::move(positiveBtnTxt)};
    DialogRequest shown = std::move(request);
    co_return isAccepted(co_await show(container(), std::move(shown)));
}

// The answer is dropped: completion only tells the caller that the dialog has closed. The other
// operations without a result work the same way.
QCoro::Task<> DialogNotifier::showOk(QString title, QString message) {
    DialogRequest shown = dialog::Ok{std::move(title), std::move(message)};
    co_await show(container(), std::move(shown));
}

QCoro::Task<> DialogNotifier::showCustomAlertFromErr(QString title, std::optional<QString> message) {
    // Without a message the title moves into the message's place and the heading stays empty:
    // ("Timeout", none) becomes an alert with no heading that reads "Timeout".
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
    // None means the dialog was not accepted, whereas accepting a blank field gives an empty
    // string: "  a b " comes back as "a b", and "   " as "".
    if (!isAccepted(answer))
        co_return std::nullopt;
    co_return answer.text.trimmed();
}

QCoro::Task<std::optional<double>> DialogNotifier::showSettingSlider(QString title, double value, ResetAction onReset,
                                                                     std::function<QString(double)> labelBuilder) {
    dialog::SettingSlider request{.title = std::move(title), .value = value, .labelBuilder = std::move(labelBuilder)};
    DialogRequest shown = std::move(request);
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    // A reset runs the caller's action to its end and then falls through to none, as its kind is
    // not accepted. The action itself must therefore store the default; the result looks like a
    // dismissal.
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
    // Accepting with nothing ticked gives an empty list, which is distinct from none.
    if (!isAccepted(answer))
        co_return std::nullopt;
    co_return answer.selection;
}

QCoro::Task<std::optional<ActionsAtClosing>> DialogNotifier::showActionAtClosing(ActionsAtClosing current) {
    // The answer's index is looked up in this array, so its order must match the order in which
    // the dialog lists the actions.
    static constexpr std::array<ActionsAtClosing, 3> actions{ActionsAtClosing::ask, ActionsAtClosing::hide,
                                                             ActionsAtClosing::exit};
    DialogRequest shown = dialog::ActionAtClosing{current};
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    // The bounds are checked before the lookup: index 1 gives hide, while -1 or 3 gives none, as
    // does any answer that is not a choice.
    if (answer.kind != DialogAnswer::Kind::chosen || answer.index < 0 || answer.index >= int(actions.size()))
        co_return std::nullopt;
    co_return actions[answer.index];
}

QCoro::Task<std::optional<WindowClosingAnswer>> DialogNotifier::showWindowClosing() {
    DialogRequest shown = dialog::WindowClosing{};
    const DialogAnswer answer = co_await show(container(), std::move(shown));
    // Both buttons are real answers here: accepted means exit and cancelled means hide, each
    // carrying the state of the "remember" box. Any other kind, such as a dismissal, gives none,
    // and the box is ignored.
    if (isAccepted(answer))
        co_return WindowClosingAnswer{ActionsAtClosing::exit, answer.checked};
    if (answer.kind == DialogAnswer::Kind::cancelled)
        co_return WindowClosingAnswer{ActionsAtClosing::hide, answer.checked};
    co_return std::nullopt;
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

// Shares its dialog with showWarpLicense; the chain mode in the request tells the two apart.
QCoro::Task<bool> DialogNotifier::showPsiphonLicense() {
    DialogRequest shown = dialog::ChainLicense{ChainMode::psiphon};
    co_return isAccepted(co_await show(container(), std::move(shown)));
}

QCoro::Task<bool> DialogNotifier::showWarpLicense() {
    DialogRequest shown = dialog::ChainLicense{ChainMode::warp};
    co_return isAccepted(co_await show(container(), std::move(shown)));
}

// True means the caller may go on. The dialog opens only when experimental features are in use and
// the notice is not disabled; otherwise the answer is true at once. When it does open, dismissing
// it counts as a no.
QCoro::Task<bool> DialogNotifier::showExperimentalFeatureNotice() {
    ProviderContainer* scope = container();
    const bool experimental = scope->read(hasExperimentalFeaturesProvider);
    const bool disabled = scope->read(disableExperimentalFeatureNoticeProvider);
    if (!experimental || disabled)
        co_return true;
    DialogRequest shown = dialog::ExperimentalNotice{};
    co_return isAccepted(co_await show(scope, std::move(shown)));
}

QCoro::Task<> DialogNotifier::showQrCode(QString data, QString message) {
    DialogRequest shown = dialog::QrCode{std::move(data), std::move(message)};
    co_await show(container(), std::move(shown));
}

// Dismissing the dialog gives false, the same as declining the update.
QCoro::Task<bool> DialogNotifier::showUpdate(QString latestVersion, QString releaseNotes) {
    DialogRequest shown = dialog::Update{std::move(latestVersion), std::move(releaseNotes)};
    co_return isAccepted(co_await show(container(), std::move(shown)));
}

} // namespace zelno

// Pairs with the extern use of this macro in the header; it stands outside the namespace, hence
// the qualified name.
ZELNO_NOTIFIER_PROVIDER_INSTANCES(, zelno::DialogNotifier)
