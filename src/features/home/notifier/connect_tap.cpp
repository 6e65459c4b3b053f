/*
 * Takes a tap through its questions and leaves the switching to toggleConnection(), which picks
 * the direction from the connection's state at that time, not from the tap.
 */
#include "features/home/notifier/connect_tap.h"

#include "features/common/data/dialog_notifier.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/data/active_profile.h"

namespace zelno {

QCoro::Task<> runConnectTap(ProviderContainer& container, ConnectButtonTap tap) {
    auto& connection = container.notifier(connectionNotifierProvider);
    if (tap == ConnectButtonTap::disconnect) {
        co_await connection.toggleConnection();
        co_return;
    }
    if (tap != ConnectButtonTap::connect)
        co_return;
    auto& dialogs = container.notifier(dialogNotifierProvider);
    const auto activeProfile = container.read(activeProfileProvider);
    const auto* profile = activeProfile.valueOrNull();
    // Two kinds of absence count: no value at all, as during the first load, and a loaded value
    // saying that no profile is active.
    if (!profile || !profile->has_value()) {
        co_await dialogs.showNoActiveProfile();
        // The sheet runs on its own; the tap is done once it opens.
        container.notifier(bottomSheetsNotifierProvider).showAddProfile();
        co_return;
    }
    const bool accepted = co_await dialogs.showExperimentalFeatureNotice();
    // A declined notice ends the tap with the connection untouched.
    if (accepted)
        co_await connection.toggleConnection();
}

} // namespace zelno
