#pragma once

#include "core/app_info/app_build_info.h"
#include "core/app_info/service_site.h"
#include "features/updater/data/update_prompt.h"
#include "features/updater/model/update_manifest.h"
#include "state/providers.h"

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// Looks for a newer version in the manifest the service publishes and offers it on the asking page. Keeps nothing
// between checks, so a dismissed offer comes back on the next one.
class UpdateService final {
public:
    UpdateService(QUrl manifestUrl, QString installedVersion);

    // Never fails: a network error, a bad manifest or an unreadable version ends the check silently.
    QCoro::Task<> checkForUpdates(std::shared_ptr<UpdatePrompt> prompt) const;

    // The update worth offering in `manifest`: a version newer than `installedVersion` with an https download link.
    static std::optional<UpdateManifest> offerFrom(const UpdateManifest& manifest, const QString& installedVersion);
    // Compares dotted numbers ("1.2.10" is newer than "1.2.9", "1.2" equals "1.2.0"); a build suffix after "+" is
    // ignored. A version that is not all numbers is newer when the texts differ, unless both start with numbers and
    // latest's are lower: a "1.2.0-beta" never replaces a 1.3.0.
    static bool isNewer(const QString& latest, const QString& current);

    const QUrl& manifestUrl() const { return m_manifestUrl; }

private:
    QUrl m_manifestUrl;
    QString m_installedVersion;
};

// The service over the site's "/updates/version.json" and the version this build was made as.
inline const auto updateServiceProvider =
    Provider<std::shared_ptr<const UpdateService>>(QStringLiteral("updateServiceProvider"), [](Ref& ref) {
        return std::make_shared<const UpdateService>(
            ref.watch(serviceSiteProvider).resolved(QUrl(QStringLiteral("/updates/version.json"))),
            QString::fromUtf8(app_build::version));
    });

} // namespace zelno
