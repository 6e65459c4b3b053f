#pragma once

#include "state/providers.h"

#include <QWidget>

class QPushButton;

namespace zelno {

class ListTile;
class SwitchPreferenceWidget;
class Translations;

// The LAN-sharing row: the switch that lets other devices on the local network use the proxy, the sharing password
// (masked; a click edits it) and, while sharing is on, buttons that copy the sharing link or show it as a QR code.
class LanSharingPreferenceWidget final : public QWidget {
    Q_OBJECT

public:
    explicit LanSharingPreferenceWidget(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void refresh();

    ProviderContainer& m_container;
    ListTile* m_tile;
    QWidget* m_buttons;
    QPushButton* m_copyLink;
    QPushButton* m_qrCode;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<bool> m_allowed;
    ProviderSubscription<QString> m_password;
};

} // namespace zelno
