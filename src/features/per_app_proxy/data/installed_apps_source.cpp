/*
 * Lists the installed programs by scanning the applications folders away from the calling thread,
 * then drops system entries unless they are asked for.
 */
#include "features/per_app_proxy/data/installed_apps_source.h"

#include "core/localization/locale_preferences.h"
#include "core/preferences/background_io.h"
#include "features/per_app_proxy/data/desktop_entry.h"

namespace zelno {

DesktopEntryAppsSource::DesktopEntryAppsSource(QString language)
    : m_language(std::move(language)) {}

QCoro::Task<std::vector<AppPackageInfo>> DesktopEntryAppsSource::getApps(bool withSystemApps) {
    // The language is copied into the lambda, so the scan does not touch this object from the
    // other thread.
    auto scan = [language = m_language, withSystemApps] {
        auto apps = scanDesktopEntries(xdgApplicationFolders(), language);
        if (!withSystemApps)
            std::erase_if(apps, [](const AppPackageInfo& app) { return app.system; });
        return apps;
    };
    co_return co_await onIoThread<std::vector<AppPackageInfo>>(std::move(scan));
}

std::shared_ptr<InstalledAppsSource> makeInstalledAppsSource(Ref& ref) {
    // The language is fixed when the source is made; watching the preference ties the source to
    // its changes.
    return std::make_shared<DesktopEntryAppsSource>(localeTag(ref.watch(localePreferencesProvider)));
}

} // namespace zelno
