/*
 * Computes the tray's icon, tooltip and menu from the connection status, the measured delay, the
 * service mode and the system's brightness. The build first replaces the given status by an
 * effective one, and icon, tooltip and connection entry all follow from that, so they agree with
 * each other. The result is plain data, with menu entries told apart by their keys.
 */
#include "features/system_tray/model/tray_model.h"

#include <array>
#include <type_traits>
#include <variant>

namespace zelno {

namespace {

// The system's brightness matters just for the disconnected icon; connecting and disconnecting
// share the busy one.
QString iconFor(const ConnectionStatus& status, bool systemIsDark) {
    if (std::holds_alternative<Connected>(status))
        return TrayModel::connectedIcon;
    if (std::holds_alternative<Disconnected>(status))
        return systemIsDark ? TrayModel::darkSystemIcon : TrayModel::lightSystemIcon;
    return TrayModel::busyIcon;
}

// The settled states name the action a press would take, so connected reads as disconnect; the
// other two name what is under way.
QString connectionLabel(const ConnectionStatus& status, const Translations& t) {
    return std::visit(
        [&t](const auto& state) -> QString {
            using State = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<State, Disconnected>)
                return t.connection.connect();
            else if constexpr (std::is_same_v<State, Connecting>)
                return t.connection.connecting();
            else if constexpr (std::is_same_v<State, Connected>)
                return t.connection.disconnect();
            else
                return t.connection.disconnecting();
        },
        status);
}

} // namespace

ConnectionStatus TrayModel::effectiveStatus(const ConnectionStatus& status, qint64 delay) {
    // A connection counts as made once its delay is within 1 to 64999. With 0 or 65000 it shows as
    // connecting, which also disables the menu entry.
    if (std::holds_alternative<Connected>(status) && (delay < 1 || delay > 64999))
        return Connecting{};
    return status;
}

TrayModel TrayModel::build(const ConnectionStatus& status, qint64 delay, ServiceMode serviceMode, bool systemIsDark,
                           const Translations& t) {
    const ConnectionStatus effective = effectiveStatus(status, delay);
    TrayModel model;
    model.icon = iconFor(effective, systemIsDark);
    model.toolTip = QStringLiteral("Zel VPN - ") + present(effective, t);
    if (std::holds_alternative<Connected>(effective))
        model.toolTip += QStringLiteral(" : ") + QString::number(delay) + QStringLiteral("ms\"");

    const bool busy = std::holds_alternative<Connecting>(effective) || std::holds_alternative<Disconnecting>(effective);
    model.menu.push_back(
        {.key = QStringLiteral("connection"), .label = connectionLabel(effective, t), .disabled = busy});

    TrayMenuEntry modes{
        .type = TrayMenuEntry::Type::submenu, .label = t.pages.settings.inbound.serviceMode(), .icon = darkSystemIcon};
    // The order here is the order in the submenu. Each mode is compared with the current one, so
    // at most one entry is checked.
    for (const ServiceMode mode : {ServiceMode::proxy, ServiceMode::systemProxy, ServiceMode::tun}) {
        modes.submenu.push_back({.key = QString::fromUtf8(enumName(mode)),
                                 .type = TrayMenuEntry::Type::checkbox,
                                 .label = present(mode, t),
                                 .checked = mode == serviceMode});
    }
    model.menu.push_back(std::move(modes));
    model.menu.push_back({.type = TrayMenuEntry::Type::separator, .disabled = true});
    model.menu.push_back({.key = QStringLiteral("quit"), .label = t.common.quit()});
    return model;
}

} // namespace zelno
