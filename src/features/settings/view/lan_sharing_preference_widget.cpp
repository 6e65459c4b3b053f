/*
 * Shows LAN sharing as a tile with a switch and, under it, a line of two buttons. The widget keeps
 * no copy of the settings: the subscriptions to the switch, the password and the texts all lead to
 * refresh(), which reads the current values from the container and redraws everything. Clicks go
 * the other way, starting an action in SettingTileActions, and any change to a watched preference
 * comes back through those subscriptions.
 */
#include "features/settings/view/lan_sharing_preference_widget.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "features/settings/data/config_options.h"
#include "features/settings/model/lan_sharing.h"
#include "features/settings/notifier/setting_tile_actions.h"
#include "features/settings/view/setting_icons.h"
#include "features/settings/view/switch_preference_widget.h"
#include "ui/list_tile.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

// Click handlers cannot await a coroutine, so the task is handed to detach with a description of
// the action and this class's logger.
void run(QCoro::Task<> action, const QString& what) {
    detach(std::move(action), what, Logger::forType<LanSharingPreferenceWidget>());
}

} // namespace

// The children are created without a parent and get one when they are added to a layout that is
// installed on a widget, which then owns them.
LanSharingPreferenceWidget::LanSharingPreferenceWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_tile(new ListTile(Icon::share))
    , m_buttons(new QWidget)
    , m_copyLink(new QPushButton)
    , m_qrCode(new QPushButton) {
    setObjectName(QStringLiteral("lanSharingPreferenceWidget"));
    m_tile->setObjectName(QStringLiteral("lanSharingTile"));
    m_tile->setTrailing(new SwitchPreferenceWidget(container, ConfigOptions::allowConnectionFromLan));
    m_copyLink->setObjectName(QStringLiteral("lanSharingCopyLink"));
    m_qrCode->setObjectName(QStringLiteral("lanSharingQrCode"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tile);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(16, 0, 16, 8);
    row->addStretch(1);
    row->addWidget(m_copyLink);
    row->addWidget(m_qrCode);
    column->addWidget(m_buttons);

    connect(m_tile, &QAbstractButton::clicked, this, [this] {
        run(SettingTileActions::editLanSharingPassword(m_container), QStringLiteral("editing the sharing password"));
    });
    connect(m_copyLink, &QPushButton::clicked, this, [this] {
        run(SettingTileActions::copyLanSharingLink(m_container), QStringLiteral("copying the sharing link"));
    });
    connect(m_qrCode, &QPushButton::clicked, this, [this] {
        run(SettingTileActions::showLanSharingQrCode(m_container), QStringLiteral("showing the sharing QR code"));
    });
    // The subscriptions come last because refresh() touches every child. The line of buttons must
    // already be in the column by then, since setVisible(true) on a widget without a parent would
    // open it as a window of its own.
    m_allowed =
        container.listen(ConfigOptions::allowConnectionFromLan, [this](const auto*, const auto&) { refresh(); });
    m_password = container.listen(ConfigOptions::lanSharingPassword, [this](const auto*, const auto&) { refresh(); });
    m_translations = bindTexts(container, [this](const Translations&) { refresh(); });
}

void LanSharingPreferenceWidget::refresh() {
    // Done before the check for texts, so the buttons follow the switch even while no translations
    // are loaded.
    m_buttons->setVisible(m_container.read(ConfigOptions::allowConnectionFromLan));
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        return;
    m_tile->setTitle((*t)->pages.settings.inbound.lanSharing());
    const QString password = m_container.read(ConfigOptions::lanSharingPassword);
    // An empty password means none is set and gets a text saying so. Otherwise only the masked
    // form reaches the tile, never the password itself.
    m_tile->setSubtitle(password.isEmpty() ? (*t)->pages.settings.inbound.lanSharingPasswordNotSet()
                                           : LanSharing::maskedPassword(password));
    // Uses the palette's button text colour so that the glyphs match the labels next to them.
    const QColor colour = palette().color(QPalette::ButtonText);
    m_copyLink->setText((*t)->pages.settings.inbound.copyLink());
    m_copyLink->setIcon(Icons::icon(SettingIcon::link, colour));
    m_qrCode->setText((*t)->pages.settings.inbound.qrCode());
    m_qrCode->setIcon(Icons::icon(SettingIcon::qrCode, colour));
}

} // namespace zelno

#include "moc_lan_sharing_preference_widget.cpp"
