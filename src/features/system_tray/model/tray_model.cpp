#include "features/system_tray/model/tray_model.h"

#include <array>

namespace zelno {

namespace {

QString iconFor(ConnectionStatus status, bool systemIsDark) {
    switch (status) {
    case ConnectionStatus::connected:
        return TrayModel::connectedIcon;
    case ConnectionStatus::connecting:
    case ConnectionStatus::disconnecting:
        return TrayModel::busyIcon;
    case ConnectionStatus::disconnected:
        break;
    }
    return systemIsDark ? TrayModel::darkSystemIcon : TrayModel::lightSystemIcon;
}

QString presentStatus(ConnectionStatus status, const Translations& t) {
    switch (status) {
    case ConnectionStatus::disconnected:
        return t.connection.tapToConnect();
    case ConnectionStatus::connecting:
        return t.connection.connecting();
    case ConnectionStatus::connected:
        return t.connection.connected();
    case ConnectionStatus::disconnecting:
        return t.connection.disconnecting();
    }
    return {};
}

QString connectionLabel(ConnectionStatus status, const Translations& t) {
    switch (status) {
    case ConnectionStatus::disconnected:
        return t.connection.connect();
    case ConnectionStatus::connecting:
        return t.connection.connecting();
    case ConnectionStatus::connected:
        return t.connection.disconnect();
    case ConnectionStatus::disconnecting:
        return t.connection.disconnecting();
    }
    return {};
}

} // namespace

ConnectionStatus TrayModel::effectiveStatus(ConnectionStatus status, qint64 delay) {
    if (status == ConnectionStatus::connected && (delay < 1 || delay > 64999))
        return ConnectionStatus::connecting;
    return status;
}

TrayModel TrayModel::build(ConnectionStatus status, qint64 delay, ServiceMode serviceMode, bool systemIsDark,
                           const Translations& t) {
    const ConnectionStatus effective = effectiveStatus(status, delay);
    TrayModel model;
    model.icon = iconFor(effective, systemIsDark);
    model.toolTip = QStringLiteral("Zel VPN - ") + presentStatus(effective, t);
    if (effective == ConnectionStatus::connected)
        model.toolTip += QStringLiteral(" : ") + QString::number(delay) + QStringLiteral("ms\"");

    const bool busy = effective == ConnectionStatus::connecting || effective == ConnectionStatus::disconnecting;
    model.menu.push_back(
        {.key = QStringLiteral("connection"), .label = connectionLabel(effective, t), .disabled = busy});

    TrayMenuEntry modes{
        .type = TrayMenuEntry::Type::submenu, .label = t.pages.settings.inbound.serviceMode(), .icon = darkSystemIcon};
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
