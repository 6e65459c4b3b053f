#pragma once

#include "core/logger/logger.h"
#include "features/intro/model/region_locale.h"
#include "state/providers.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace zelno {

// Chooses the region and the interface language on the first showing of the intro page: from the time zone and the
// locale, and only when that fails from an IP-geolocation service. The state tells whether the choice was started;
// it runs once for the life of the app, however often the page is shown.
class AutoRegionSelection final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }

    // Starts autoSelectRegion without waiting the first time; later calls do nothing.
    void startOnce();
    // Never fails: every failure is a logged warning and leaves the region and the language as they were.
    QCoro::Task<> autoSelectRegion();

private:
    QCoro::Task<> selectByTimeZone();
    QCoro::Task<> selectByIp();
    // The region, then (when asked) the direct resolver back to the region's default, then the language.
    QCoro::Task<> store(RegionLocale chosen, bool resetDirectDns);

    // The page runs the choice, so it logs under the page's name.
    const Logger m_logger{QStringLiteral("IntroPage")};
};

inline const auto autoRegionSelectionProvider =
    NotifierProvider<AutoRegionSelection>(QStringLiteral("autoRegionSelectionProvider"));

} // namespace zelno
