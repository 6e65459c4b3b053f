#pragma once

#include "core/localization/translations.h"
#include "features/connection/model/connection_status.h"
#include "features/home/model/connect_button_state.h"
#include "features/profile/model/profile_entity.h"
#include "qcore.pb.h"
#include "state/providers.h"
#include "ui/text_binding.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace zelno {

class HomeView;

// The "home" route: binds the home view to the connection, the active proxy and profile, and starts what the user
// taps. Checks for an update once, 3 s after it was built, if it is still shown then.
class HomePage final : public QWidget {
    Q_OBJECT

public:
    explicit HomePage(ProviderContainer& container, QWidget* parent = nullptr);

    HomeView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showActiveProxy();
    void showActiveProfile();
    // The update button of the active subscription (`id`) is disabled while its update runs.
    void followUpdate(const std::optional<QString>& id);
    void openProfiles();
    void testDelay();

    ProviderContainer& m_container;
    std::shared_ptr<const Translations> m_translations;
    HomeView* m_view;
    TextBinding m_translationsValue;
    ProviderSubscription<ConnectButtonState> m_button;
    ProviderSubscription<AsyncValue<ConnectionStatus>> m_connection;
    ProviderSubscription<AsyncValue<qcore::OutboundInfo>> m_activeProxy;
    ProviderSubscription<AsyncValue<std::optional<ProfileEntity>>> m_activeProfile;
    ProviderSubscription<AsyncValue<bool>> m_hasAnyProfile;
    ProviderSubscription<bool> m_showIp;
    std::optional<QString> m_updating;
    ProviderSubscription<AsyncValue<bool>> m_update;
};

} // namespace zelno
