/*
 * Combines three watched providers, so a change in the connection, the active proxy or the
 * translations computes the button's state again.
 */
#include "features/home/notifier/connect_button_state_provider.h"

#include "core/localization/locale_preferences.h"
#include "core/localization/translations.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/proxy/notifier/active_proxy_notifier.h"

namespace zelno {

ConnectButtonState watchConnectButtonState(Ref& ref) {
    const auto connection = ref.watch(connectionNotifierProvider);
    const int delay = activeProxyDelayOf(ref.watch(activeProxyNotifierProvider));
    const auto translations = ref.watch(translationsProvider);
    if (translations.isData())
        return connectButtonStateOf(connection, delay, **translations.valueOrNull());
    // Built once, on first use; translations that failed to load end up here as well.
    static const Translations english;
    return connectButtonStateOf(connection, delay, english);
}

} // namespace zelno
