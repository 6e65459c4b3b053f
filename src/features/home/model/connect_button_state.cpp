/*
 * Maps a connection value and a proxy delay to the button's look, label and tap, in functions that
 * keep no state. Loading and failure are settled first, and only then is the status itself read.
 * The delay matters just for a connected status.
 */
#include "features/home/model/connect_button_state.h"

namespace zelno {

QString textOf(const ConnectButtonState& state) {
    // Indexed by the enumerators' values, so each array must keep the order and length of its
    // enum.
    static const char* const looks[] = {"connected", "disconnected", "connecting"};
    static const char* const taps[] = {"none", "connect", "disconnect"};
    return QStringLiteral("ConnectButtonState(look: VpnState.%1, label: %2, enabled: %3, tap: ConnectButtonTap.%4)")
        .arg(QLatin1String(looks[int(state.look)]), state.label,
             state.enabled ? QStringLiteral("true") : QStringLiteral("false"), QLatin1String(taps[int(state.tap)]));
}

ConnectButtonState connectButtonStateOf(const AsyncValue<ConnectionStatus>& connection, int delayMs,
                                        const TextLookup& t) {
    // The label always says the state: a failed connect leaves the core stopped, so it asks for a new tap.
    if (connection.isLoading())
        return {VpnState::connecting, t.text(QStringLiteral("connection.connecting")), false, ConnectButtonTap::none};
    if (connection.isError())
        return {VpnState::disconnected, present(ConnectionStatus(Disconnected{}), t), true, ConnectButtonTap::connect};
    // Neither loading nor failed, so the value is data and the pointer is not null.
    const ConnectionStatus& status = *connection.valueOrNull();
    if (std::holds_alternative<Connected>(status)) {
        // Delays of 0 and 65000 both fall outside and look like connecting; 1 and 64999 still
        // count as working.
        if (delayMs < kFirstWorkingDelayMs || delayMs > kLastWorkingDelayMs)
            return {VpnState::connecting, t.text(QStringLiteral("connection.connecting")), true,
                    ConnectButtonTap::disconnect};
        return {VpnState::connected, present(status, t), true, ConnectButtonTap::disconnect};
    }
    if (std::holds_alternative<Disconnected>(status))
        return {VpnState::disconnected, present(status, t), true, ConnectButtonTap::connect};
    // What remains is a core between two states: the status supplies the text and taps are
    // blocked.
    return {VpnState::connecting, present(status, t), false, ConnectButtonTap::none};
}

int activeProxyDelayOf(const AsyncValue<qcore::OutboundInfo>& activeProxy) {
    const qcore::OutboundInfo* proxy = activeProxy.valueOrNull();
    return proxy ? proxy->urltestdelay() : 0;
}

} // namespace zelno
