#include "features/chain/view/chain_quick_settings.h"

#include "core/localization/locale_preferences.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/view/chain_mode_button.h"
#include "features/chain/view/final_ip_marker.h"
#include "features/common/view/custom_text_scroll.h"
#include "features/profile/data/active_profile.h"
#include "features/settings/view/setting_icons.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

QLabel* mutedLabel() {
    auto* label = new QLabel;
    label->setProperty("role", QStringLiteral("labelSmall"));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* arrow(Icon icon, const QWidget* host) {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Icons::pixmap(icon, 18, host->palette().color(QPalette::Highlight), host->devicePixelRatioF()));
    return label;
}

QLabel* picture(Icon icon, const QWidget* host) {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Icons::pixmap(icon, 22, host->palette().color(QPalette::WindowText), host->devicePixelRatioF()));
    return label;
}

} // namespace

ChainQuickSettings::ChainQuickSettings(ProviderContainer& container, std::function<void()> openChainOptions,
                                       QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_app(mutedLabel())
    , m_extraSecurity(mutedLabel())
    , m_mainProfile(mutedLabel())
    , m_activeProfile(new CustomTextScroll)
    , m_unblocker(mutedLabel())
    , m_filtering(mutedLabel())
    , m_chain(new QPushButton) {
    setObjectName(QStringLiteral("chainQuickSettings"));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Icon across = rtl ? Icon::chevronRight : SettingIcon::arrowForward;

    auto* left = new QVBoxLayout;
    left->setAlignment(Qt::AlignHCenter);
    left->addWidget(picture(SettingIcon::laptop, this));
    left->addWidget(m_app);
    left->addWidget(arrow(SettingIcon::arrowDownward, this));
    left->addWidget(m_extraSecurity);
    left->addWidget(new ChainModeButton(container, ChainType::extraSecurity, openChainOptions), 0, Qt::AlignHCenter);
    auto* extraSecurityMarker = new FinalIpMarker(
        container, [](ChainStatus status) { return finalIpLevel(status) == ChainTimelineLevel::extraSecurity; });
    extraSecurityMarker->setAlignment(Qt::AlignCenter);
    left->addWidget(extraSecurityMarker);

    auto* middle = new QVBoxLayout;
    m_chain->setObjectName(QStringLiteral("chainQuickSettingsButton"));
    m_chain->setProperty("role", QStringLiteral("pill"));
    m_chain->setIcon(Icons::icon(SettingIcon::webhook, palette().color(QPalette::Highlight)));
    m_chain->setCursor(Qt::PointingHandCursor);
    connect(m_chain, &QPushButton::clicked, this, [openChainOptions] { openChainOptions(); });
    middle->addWidget(m_chain, 0, Qt::AlignHCenter);
    auto* through = new QHBoxLayout;
    through->addWidget(arrow(across, this));
    auto* profile = new QVBoxLayout;
    profile->addWidget(m_mainProfile);
    m_activeProfile->setObjectName(QStringLiteral("quickSettingsActiveProfile"));
    // Centred while it fits; a longer name scrolls within the column.
    profile->addWidget(m_activeProfile, 0, Qt::AlignHCenter);
    auto* mainMarker = new FinalIpMarker(
        container, [](ChainStatus status) { return finalIpLevel(status) == ChainTimelineLevel::mainProfile; });
    mainMarker->setAlignment(Qt::AlignCenter);
    profile->addWidget(mainMarker);
    through->addLayout(profile, 1);
    through->addWidget(arrow(across, this));
    middle->addLayout(through);
    middle->addStretch(1);

    auto* right = new QVBoxLayout;
    right->setAlignment(Qt::AlignHCenter);
    right->addWidget(picture(SettingIcon::wifi, this));
    right->addWidget(m_filtering);
    right->addWidget(arrow(Icon::arrowUpward, this));
    right->addWidget(m_unblocker);
    right->addWidget(new ChainModeButton(container, ChainType::unblocker, openChainOptions), 0, Qt::AlignHCenter);
    // Never shown: it keeps the three columns level.
    right->addWidget(new FinalIpMarker(container, {}));

    auto* columns = new QGridLayout(this);
    columns->setContentsMargins(8, 8, 8, 8);
    columns->addLayout(left, 0, 0);
    columns->addLayout(middle, 0, 1);
    columns->addLayout(right, 0, 2);
    for (int i = 0; i < 3; ++i)
        columns->setColumnStretch(i, 1);

    m_active = container.listen(activeProfileProvider, [this](const auto*, const auto&) { retranslate(); });
    m_translations = bindTexts(container, [this](const Translations&) { retranslate(); });
}

void ChainQuickSettings::retranslate() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        return;
    m_app->setText(present(ChainTimelineLevel::app, **t).title);
    m_extraSecurity->setText(present(ChainTimelineLevel::extraSecurity, **t).title);
    m_mainProfile->setText(present(ChainTimelineLevel::mainProfile, **t).title);
    m_unblocker->setText(present(ChainTimelineLevel::unblocker, **t).title);
    m_filtering->setText(present(ChainTimelineLevel::filtering, **t).title);
    m_chain->setText((*t)->pages.settings.chain.title());
    const auto active = m_container.read(activeProfileProvider);
    const auto* profile = active.valueOrNull();
    const QString name = profile && *profile ? (*profile)->name() : (*t)->common.notSet();
    m_activeProfile->setText(name);
}

} // namespace zelno

#include "moc_chain_quick_settings.cpp"
