#pragma once

#include "state/providers.h"

#include <qcoro/qcorotask.h>

namespace zelno {

// The connection's state as the tray and the exit path see it. Stands in until the connection feature lands: always
// disconnected, and both operations do nothing.
enum class ConnectionStatus { disconnected, connecting, connected, disconnecting };

inline QString textOf(ConnectionStatus status) {
    switch (status) {
    case ConnectionStatus::disconnected:
        return QStringLiteral("Disconnected()");
    case ConnectionStatus::connecting:
        return QStringLiteral("Connecting()");
    case ConnectionStatus::connected:
        return QStringLiteral("Connected()");
    case ConnectionStatus::disconnecting:
        return QStringLiteral("Disconnecting()");
    }
    return {};
}

class ConnectionNotifier : public StreamNotifier<ConnectionStatus> {
public:
    Stream<ConnectionStatus> build(Ref&) override {
        return Stream<ConnectionStatus>::value(ConnectionStatus::disconnected);
    }

    // Connects when disconnected, disconnects when connected.
    virtual QCoro::Task<> toggleConnection() { co_return; }
    // Disconnects when connected or connecting.
    virtual QCoro::Task<> abortConnection() { co_return; }
};

inline const auto connectionNotifierProvider = StreamNotifierProvider<ConnectionNotifier>("connectionNotifierProvider");

} // namespace zelno
