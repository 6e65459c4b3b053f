#pragma once

#include "core/localization/text_lookup.h"
#include "features/connection/model/connection_status.h"
#include "qcore.pb.h"
#include "state/async_value.h"

#include <QString>

namespace zelno {

// The connect button's look, in the order of its pictures.
enum class VpnState { connected, disconnected, connecting };

// What a tap on the connect button does.
enum class ConnectButtonTap { none, connect, disconnect };

struct ConnectButtonState {
    VpnState look = VpnState::connecting;
    QString label;
    bool enabled = false;
    ConnectButtonTap tap = ConnectButtonTap::none;
    friend bool operator==(const ConnectButtonState&, const ConnectButtonState&) = default;
};

// "ConnectButtonState(look: VpnState.connected, label: Connected, enabled: true, tap: ConnectButtonTap.disconnect)"
QString textOf(const ConnectButtonState& state);

// Only a measured delay in this range counts as a working connection; 0 means not tested yet.
inline constexpr int kFirstWorkingDelayMs = 1;
inline constexpr int kLastWorkingDelayMs = 64999;

// The button for a connection value and the active proxy's delay in milliseconds. A connected core whose proxy has
// not answered a delay test yet still looks like connecting, but a tap disconnects it.
ConnectButtonState connectButtonStateOf(const AsyncValue<ConnectionStatus>& connection, int delayMs,
                                        const TextLookup& t);

// The active proxy's measured delay, from its current or carried value; 0 without an active proxy.
int activeProxyDelayOf(const AsyncValue<qcore::OutboundInfo>& activeProxy);

} // namespace zelno
