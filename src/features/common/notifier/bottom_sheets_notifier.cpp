/*
 * Turns each request for a bottom sheet into a `SheetRequest` and hands it to the host behind the
 * root navigator key. The public operations all end in the private `show`, which waits for the
 * host's task. Adding a profile from a deep link puts a confirmation dialog in front, and a
 * refusal ends the operation before a request is made.
 */
#include "features/common/notifier/bottom_sheets_notifier.h"

#include "core/links/link_parser.h"
#include "core/localization/locale_preferences.h"
#include "features/common/data/dialog_notifier.h"

#include <QUrl>

namespace zelno {

QString deepLinkHost(const QString& url) {
    if (const auto parsed = LinkParser::deep(url))
        return QUrl(parsed->url).host();
    return QUrl(url).host();
}

bool BottomSheetsNotifier::build(Ref&) {
    return true;
}

QCoro::Task<> BottomSheetsNotifier::show(ProviderContainer* container, SheetRequest request) {
    // The host is looked up at each call; without one the task completes at once, just as if the
    // sheet had been closed.
    const auto host = container->read(rootNavKeyProvider)->host();
    if (!host)
        co_return;
    co_await host->showSheet(std::move(request));
}

QCoro::Task<> BottomSheetsNotifier::showAddProfile(std::optional<QString> url, bool triggeredByDeepLink) {
    // Taken before the first suspension, so the steps after it do not go through `this`.
    ProviderContainer* scope = container();
    if (url && triggeredByDeepLink) {
        const auto translations = co_await scope->future(translationsProvider);
        const auto& warning = translations->dialogs.confirmation.addProfileByDeepLinkWarning;
        auto& dialogs = scope->notifier(dialogNotifierProvider);
        QString title = warning.title();
        // Reads `url`, so it has to come before the move into the request below.
        QString message = warning.message(deepLinkHost(*url));
        auto confirmation = dialogs.showConfirmation(std::move(title), std::move(message));
        const bool confirmed = co_await std::move(confirmation);
        if (!confirmed)
            co_return;
    }
    SheetRequest request = sheet::AddProfile{std::move(url)};
    co_await show(scope, std::move(request));
}

QCoro::Task<> BottomSheetsNotifier::showQuickSettings() {
    SheetRequest request = sheet::QuickSettings{};
    co_await show(container(), std::move(request));
}

QCoro::Task<> BottomSheetsNotifier::showProfilesOverview() {
    SheetRequest request = sheet::ProfilesOverview{};
    co_await show(container(), std::move(request));
}

QCoro::Task<> BottomSheetsNotifier::showPredefinedRules() {
    SheetRequest request = sheet::PredefinedRules{};
    co_await show(container(), std::move(request));
}

QCoro::Task<> BottomSheetsNotifier::showAutoAppsSelection(AppProxyMode mode) {
    SheetRequest request = sheet::AutoAppsSelection{mode};
    co_await show(container(), std::move(request));
}

} // namespace zelno
