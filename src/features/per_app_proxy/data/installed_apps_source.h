#pragma once

#include "features/per_app_proxy/model/app_package_info.h"
#include "state/providers.h"

#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// The applications installed for the user, each once by package name, ordered by display name.
class InstalledAppsSource {
public:
    virtual ~InstalledAppsSource() = default;
    // Without `withSystemApps`, entries hidden from menus and system tools are left out.
    virtual QCoro::Task<std::vector<AppPackageInfo>> getApps(bool withSystemApps) = 0;
};

// Reads the launchers (desktop entries) of the applications folders of the user's data folder and of
// XDG_DATA_DIRS, on a pool thread; names are in `language` (a catalogue language, as "pt_BR").
class DesktopEntryAppsSource final : public InstalledAppsSource {
public:
    explicit DesktopEntryAppsSource(QString language);
    QCoro::Task<std::vector<AppPackageInfo>> getApps(bool withSystemApps) override;

private:
    QString m_language;
};

std::shared_ptr<InstalledAppsSource> makeInstalledAppsSource(Ref& ref);

inline const auto installedAppsSourceProvider =
    Provider<std::shared_ptr<InstalledAppsSource>>("installedAppsSourceProvider", makeInstalledAppsSource)
        .autoDispose();

} // namespace zelno
