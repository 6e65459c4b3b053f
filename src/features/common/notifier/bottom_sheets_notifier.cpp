#include "features/common/notifier/bottom_sheets_notifier.h"

#include "core/links/link_parser.h"
#include "core/localization/locale_preferences.h"
#include "features/common/notifier/dialog_notifier.h"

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
    const auto host = container->read(rootNavKeyProvider)->host();
    if (!host)
        co_return;
    co_await host->showSheet(std::move(request));
}

QCoro::Task<> BottomSheetsNotifier::showAddProfile(std::optional<QString> url, bool triggeredByDeepLink) {
    ProviderContainer* scope = container();
    if (url && triggeredByDeepLink) {
        const auto translations = co_await scope->future(translationsProvider);
        const auto& warning = translations->dialogs.confirmation.addProfileByDeepLinkWarning;
        auto& dialogs = scope->notifier(dialogNotifierProvider);
        const bool confirmed = co_await dialogs.showConfirmation(warning.title(), warning.message(deepLinkHost(*url)));
        if (!confirmed)
            co_return;
    }
    co_await show(scope, sheet::AddProfile{std::move(url)});
}

QCoro::Task<> BottomSheetsNotifier::showQuickSettings() {
    co_await show(container(), sheet::QuickSettings{});
}

QCoro::Task<> BottomSheetsNotifier::showProfilesOverview() {
    co_await show(container(), sheet::ProfilesOverview{});
}

QCoro::Task<> BottomSheetsNotifier::showPredefinedRules() {
    co_await show(container(), sheet::PredefinedRules{});
}

QCoro::Task<> BottomSheetsNotifier::showAutoAppsSelection(AppProxyMode mode) {
    co_await show(container(), sheet::AutoAppsSelection{mode});
}

} // namespace zelno
