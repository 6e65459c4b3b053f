#include "features/home/view/home_page.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/model/error_text.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/common/notifier/navigation.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/home/notifier/connect_button_state_provider.h"
#include "features/home/notifier/connect_tap.h"
#include "features/home/view/business_banner.h"
#include "features/home/view/connection_button.h"
#include "features/home/view/home_view.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/notifier/update_profile_notifier.h"
#include "features/profile/view/profile_tile.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/notifier/show_ip_notifier.h"
#include "features/proxy/view/active_proxy_delay_indicator.h"
#include "features/proxy/view/active_proxy_footer.h"
#include "features/updater/view/page_update_prompt.h"
#include "platform/url_launcher.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr std::chrono::milliseconds kUpdateCheckDelay{3000};

const Logger& homeLogger() {
    static const Logger logger(QStringLiteral("HomePage"));
    return logger;
}

} // namespace

HomePage::HomePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_view(new HomeView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_view->addButton(), &QToolButton::clicked, this,
            [this] { m_container.notifier(bottomSheetsNotifierProvider).showAddProfile(); });
    connect(m_view->quickSettingsTab(), &QPushButton::clicked, this,
            [this] { m_container.notifier(bottomSheetsNotifierProvider).showQuickSettings(); });
    connect(m_view->banner(), &BusinessBanner::clicked, this, [this] {
        const auto launcher = m_container.read(urlLauncherProvider);
        if (launcher->canLaunch(BusinessBanner::contactLink))
            launcher->launch(BusinessBanner::contactLink);
    });
    connect(m_view->connectionButton(), &ConnectionButton::tapped, this, [this](ConnectButtonTap tap) {
        detach(runConnectTap(m_container, tap), QStringLiteral("on the connect button"), homeLogger());
    });
    connect(m_view->delayIndicator(), &ActiveProxyDelayIndicator::clicked, this, [this] { testDelay(); });
    connect(m_view->footer(), &ActiveProxyFooter::urlTestRequested, this, [this] { testDelay(); });
    connect(m_view->footer(), &ActiveProxyFooter::detailsRequested, this, [this] {
        testDelay();
        const auto proxy = m_container.read(activeProxyNotifierProvider);
        if (proxy.isData())
            m_container.notifier(dialogNotifierProvider).showProxyInfo(*proxy.valueOrNull());
    });
    connect(m_view->footer(), &ActiveProxyFooter::clicked, this,
            [this] { m_container.read(navigationProvider)->go(RouteId::proxies); });
    connect(m_view->footer(), &ActiveProxyFooter::ipShownChanged, this,
            [this](bool shown) { m_container.notifier(showIpProvider).set(shown); });
    connect(m_view->profileTile(), &ProfileTile::clicked, this, [this] { openProfiles(); });
    connect(m_view->profileTile(), &ProfileTile::updateRequested, this, [this] {
        const auto& profile = m_view->profileTile()->profile();
        if (!profile || !profile->remote())
            return;
        auto& updater = m_container.notifier(updateProfileNotifierProvider(profile->id()));
        if (!updater.state().isLoading())
            updater.updateProfile(*profile->remote());
    });

    m_translationsValue = bindTexts(container, [this](const std::shared_ptr<const Translations>& t) {
        m_translations = t;
        m_view->retranslate(*m_translations);
    });
    m_button = container.listen(
        connectButtonStateProvider,
        [this](const auto*, const ConnectButtonState& state) { m_view->connectionButton()->setState(state); }, true);
    m_connection = container.listen(
        connectionNotifierProvider, [this](const auto*, const auto&) { showActiveProxy(); }, true);
    m_activeProxy = container.listen(
        activeProxyNotifierProvider, [this](const auto*, const auto&) { showActiveProxy(); }, true);
    m_activeProfile = container.listen(
        activeProfileProvider, [this](const auto*, const auto&) { showActiveProfile(); }, true);
    m_hasAnyProfile = container.listen(
        hasAnyProfileProvider,
        [this](const auto*, const AsyncValue<bool>& next) {
            m_view->setQuickSettingsShown(next.isData() && *next.valueOrNull());
        },
        true);
    m_showIp = container.listen(
        showIpProvider, [this](const bool*, const bool& shown) { m_view->footer()->setIpShown(shown); }, true);

    QTimer::singleShot(kUpdateCheckDelay, this, [this] {
        if (isVisible())
            PageUpdatePrompt::checkForUpdates(m_container, this);
    });
}

void HomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The main action takes the keyboard first: Space connects. On a busy machine the click that opens a sheet can be
    // handled before this runs; the sheet keeps the keyboard then.
    if (!focusWidget())
        QTimer::singleShot(0, m_view->connectionButton(), [this] { m_view->connectionButton()->takeKeyboard(); });
}

void HomePage::showActiveProxy() {
    const auto proxy = m_container.read(activeProxyNotifierProvider);
    m_view->delayIndicator()->setDelay(proxy.isData() ? std::optional<int>(proxy.valueOrNull()->urltestdelay())
                                                      : std::nullopt);
    const auto connection = m_container.read(connectionNotifierProvider);
    const bool connected = connection.hasValue() && std::holds_alternative<Connected>(*connection.valueOrNull());
    m_view->footer()->setProxy(connected && proxy.isData() ? std::optional(*proxy.valueOrNull()) : std::nullopt);
}

void HomePage::showActiveProfile() {
    const auto value = m_container.read(activeProfileProvider);
    const bool present = value.isData() && value.valueOrNull()->has_value();
    m_view->profileTile()->setVisible(present);
    if (present)
        m_view->profileTile()->setProfile(**value.valueOrNull());
    followUpdate(present && (*value.valueOrNull())->remote() ? std::optional((*value.valueOrNull())->id())
                                                             : std::nullopt);
}

void HomePage::followUpdate(const std::optional<QString>& id) {
    if (id == m_updating)
        return;
    m_updating = id;
    m_update.close();
    m_view->profileTile()->setUpdating(false);
    if (!id)
        return;
    m_update = m_container.listen(
        updateProfileNotifierProvider(*id),
        [this](const auto*, const AsyncValue<bool>& next) { m_view->profileTile()->setUpdating(next.isLoading()); },
        true);
}

void HomePage::openProfiles() {
    const auto mobile = m_container.read(isMobileBreakpointProvider);
    if (mobile.value_or(false))
        m_container.notifier(bottomSheetsNotifierProvider).showProfilesOverview();
    else
        m_container.read(navigationProvider)->go(RouteId::profiles);
}

void HomePage::testDelay() {
    // Nobody waits for the test; a failure is logged in the words the delay indicator and the card use.
    [](ProviderContainer& container) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            auto test = container.notifier(activeProxyNotifierProvider).urlTest();
            co_await std::move(test);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            homeLogger().error(QStringLiteral("Error during URL test: ") + errorText(failure));
    }(m_container);
}

} // namespace zelno

#include "moc_home_page.cpp"
