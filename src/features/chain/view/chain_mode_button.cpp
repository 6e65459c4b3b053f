#include "features/chain/view/chain_mode_button.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "features/chain/model/chain_options.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/notifier/chain_mode_actions.h"
#include "features/common/view/adaptive_menu.h"
#include "features/settings/view/setting_icons.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace zelno {

namespace {

constexpr int kChipHeight = 32;
constexpr int kModeIconSize = 16;

Icon iconOf(ChainMode mode) {
    switch (mode) {
    case ChainMode::psiphon:
        return SettingIcon::localParking;
    case ChainMode::warp:
        return Icon::cloud;
    case ChainMode::profile:
        return SettingIcon::link;
    }
    return SettingIcon::link;
}

QColor modeColour(ChainMode mode) {
    switch (mode) {
    case ChainMode::psiphon:
        return FixedColours::chainPsiphon;
    case ChainMode::warp:
        return FixedColours::chainWarp;
    case ChainMode::profile:
        return FixedColours::chainProfile;
    }
    return FixedColours::chainProfile;
}

// The chip: a pill in the secondary colours while the level is off, in the primary colours while it is on.
class ModeChip final : public QAbstractButton {
public:
    ModeChip() {
        setObjectName(QStringLiteral("chainModeChip"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kChipHeight);
    }

    void display(bool on, std::optional<ChainMode> mode, const QString& label) {
        m_on = on;
        m_mode = mode;
        setText(label);
        setAccessibleName(label);
        setMinimumWidth(sizeHint().width());
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        const int icon = m_mode ? kModeIconSize + 6 : 0;
        return {12 + icon + fontMetrics().horizontalAdvance(text()) + 12 + kModeIconSize + 8, kChipHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Highlight);
        if (!m_on)
            fill.setAlpha(48);
        const QColor ink = m_on ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        painter.fillPath(pill, fill);
        if (hasFocus()) {
            painter.setPen(QPen(ink, 1.5));
            painter.drawPath(pill);
        }
        int x = 12;
        const int top = (height() - kModeIconSize) / 2;
        if (m_mode) {
            Icons::paint(painter, iconOf(*m_mode), QRect(x, top, kModeIconSize, kModeIconSize), modeColour(*m_mode));
            x += kModeIconSize + 6;
        }
        const int arrowX = width() - 8 - kModeIconSize;
        painter.setPen(ink);
        painter.drawText(QRect(x, 0, arrowX - x - 4, height()), Qt::AlignVCenter | Qt::AlignLeading,
                         fontMetrics().elidedText(text(), Qt::ElideRight, arrowX - x - 4));
        Icons::paint(painter, Icon::arrowDropDown, QRect(arrowX, top, kModeIconSize, kModeIconSize), ink);
    }

private:
    bool m_on = false;
    std::optional<ChainMode> m_mode;
};

void run(QCoro::Task<> action) {
    detach(std::move(action), QStringLiteral("choosing a chain mode"), Logger::forType<ChainModeButton>());
}

} // namespace

ChainModeButton::ChainModeButton(ProviderContainer& container, ChainType type, std::function<void()> openConfiguration,
                                 QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_type(type)
    , m_openConfiguration(std::move(openConfiguration)) {
    setObjectName(type == ChainType::extraSecurity ? QStringLiteral("extraSecurityModeButton")
                                                   : QStringLiteral("unblockerModeButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_status = container.listen(ConfigOptions::chainStatus, [this](const auto*, const auto&) { refresh(); });
    m_mode = container.listen(ChainOptions::mode(type), [this](const auto*, const auto&) { refresh(); });
    m_translations = bindTexts(container, [this](const Translations&) { rebuild(); });
}

void ChainModeButton::rebuild() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        return;
    ProviderContainer* scope = &m_container;
    const ChainType type = m_type;
    std::vector<AdaptiveMenuItem<>> items;
    for (const ChainModeMenuEntry& entry : ChainModeActions::menuEntries(bool(m_openConfiguration))) {
        switch (entry.kind) {
        case ChainModeMenuEntry::Kind::disable:
            items.push_back({.title = (*t)->common.disable(),
                             .leadingIcon = SettingIcon::block,
                             .action = [scope, type] { run(ChainModeActions::disable(*scope, type)); }});
            break;
        case ChainModeMenuEntry::Kind::mode:
            items.push_back(
                {.title = present(*entry.mode, **t),
                 .leadingIcon = iconOf(*entry.mode),
                 .separatorAfter = entry.dividerAfter,
                 .action = [scope, type, mode = *entry.mode] { run(ChainModeActions::choose(*scope, type, mode)); }});
            break;
        case ChainModeMenuEntry::Kind::configuration:
            items.push_back({.title = (*t)->common.configuration(),
                             .leadingIcon = Icon::settings,
                             .trailingIcon = SettingIcon::arrowForward,
                             .action = [open = m_openConfiguration] { open(); }});
            break;
        }
    }
    delete m_menu;
    m_menu = new AdaptiveMenu(items, [this](std::function<void()> toggle) {
        auto* chip = new ModeChip;
        m_chip = chip;
        connect(chip, &QAbstractButton::clicked, chip, [toggle] { toggle(); });
        return chip;
    });
    layout()->addWidget(m_menu);
    refresh();
}

void ChainModeButton::refresh() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t || !m_chip)
        return;
    const ChainStatus status = m_container.read(ConfigOptions::chainStatus);
    const ChainMode mode = m_container.read(ChainOptions::mode(m_type));
    const bool on = isEnable(m_type, status);
    static_cast<ModeChip*>(m_chip)->display(on, on ? std::optional(mode) : std::nullopt,
                                            ChainModeActions::chipLabel(m_type, status, mode, **t));
}

} // namespace zelno
