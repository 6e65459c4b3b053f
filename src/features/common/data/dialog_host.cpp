/*
 * Provides the shared navigator through which dialogs find their host, along with its text form
 * and the layout rule for sheets.
 */
#include "features/common/data/dialog_host.h"

namespace zelno {

// The navigator starts without a host; until one is attached, host() gives null.
const Provider<std::shared_ptr<RootNavigator>> rootNavKeyProvider("rootNavKeyProvider", [](Ref&) {
    return std::make_shared<RootNavigator>();
});

// A null navigator and one whose host has been destroyed both read as unmounted.
QString textOf(const std::shared_ptr<RootNavigator>& navigator) {
    return navigator && navigator->host() ? QStringLiteral("RootNavigator(mounted)")
                                          : QStringLiteral("RootNavigator(unmounted)");
}

// Any sheet kind not named here gives false.
bool isScrollControlled(const SheetRequest& request) {
    return std::holds_alternative<sheet::AddProfile>(request) ||
           std::holds_alternative<sheet::ProfilesOverview>(request) ||
           std::holds_alternative<sheet::PredefinedRules>(request);
}

} // namespace zelno

ZELNO_STATE_INSTANCES(, std::shared_ptr<zelno::RootNavigator>)
ZELNO_PROVIDER_INSTANCES(, std::shared_ptr<zelno::RootNavigator>)
