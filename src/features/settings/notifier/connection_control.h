#pragma once

#include "singbox/model/singbox_config_option.h"
#include "state/providers.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// What the option notifier needs of the connection feature. The app binds it by overriding
// connectionControlProvider with an adapter over the connection notifier and repository.
class ConnectionControl {
public:
    virtual ~ConnectionControl() = default;

    // The record the connection repository last sent to the core; none before the first.
    virtual std::optional<SingboxConfigOption> lastAppliedOption() const = 0;
    // Waits for the active profile (there may be none) and reconnects with it; completes when that is done.
    virtual QCoro::Task<> reconnectWithActiveProfile() = 0;
    // Connects when disconnected, disconnects when connected; completes when the started action completes.
    virtual QCoro::Task<> toggleConnection() = 0;
};

QString textOf(const std::shared_ptr<ConnectionControl>& control);

inline const auto connectionControlProvider = Provider<std::shared_ptr<ConnectionControl>>(
    QStringLiteral("connectionControlProvider"),
    [](Ref&) -> std::shared_ptr<ConnectionControl> { throw std::logic_error("override connectionControlProvider"); });

} // namespace zelno
