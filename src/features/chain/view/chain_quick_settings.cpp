#include "features/chain/view/chain_quick_settings.h"

#include "core/localization/locale_preferences.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/view/chain_mode_button.h"
#include "features/chain/view/final_ip_marker.h"
#include "features/common/view/custom_text_scroll.h"
#include "features/profile/data/active_profile.h"
#include "features/settings/view/setting_icons.h"
#include "ui/glyph_label.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zelno {

namespace {

constexpr int kChipGap = 8;

// A level's title; a long one takes a second line on a narrow sheet rather than widening its column.
QLabel* mutedLabel() {
    auto* label = new QLabel;
    label->setProperty("role", QStringLiteral("labelSmall"));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Points along the reading direction of the moment: the strip runs from the app's side to the network's.
GlyphLabel* arrow(Icon icon, const QWidget* host) {
    return new GlyphLabel(icon, 18, host, QPalette::Highlight);
}

QLabel* picture(Icon icon, const QWidget* host) {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Icons::pixmap(icon, 22, host->palette().color(QPalette::WindowText), host->devicePixelRatioF()));
    return label;
}

// Holds the row of the two mode chips in the grid: a chip high, and wide enough for both chips side by side.
class ChipRow final : public QLayoutItem {
public:
    ChipRow(const QWidget* start, const QWidget* end)
        : m_start(start)
        , m_end(end) {}

    QSize sizeHint() const override {
        const QSize start = m_start->sizeHint();
        const QSize end = m_end->sizeHint();
        return {2 * std::max(start.width(), end.width()) + kChipGap, std::max(start.height(), end.height())};
    }
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return {QLAYOUTSIZE_MAX, sizeHint().height()}; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect& rect) override { m_rect = rect; }
    QRect geometry() const override { return m_rect; }

private:
    const QWidget* m_start;
    const QWidget* m_end;
    QRect m_rect;
};

// The strip's grid. Each mode chip stands under its level's column, whole: one wider than its column reaches into the
// middle column's room, up to the middle of the strip, instead of widening its column or scrolling its label.
class StripLayout final : public QGridLayout {
public:
    StripLayout(QWidget* strip, QWidget* extraSecurityChip, QWidget* unblockerChip)
        : QGridLayout(strip)
        , m_extraSecurityChip(extraSecurityChip)
        , m_unblockerChip(unblockerChip)
        , m_chips(new ChipRow(extraSecurityChip, unblockerChip)) {}

    void addColumns(QLayout* extraSecurity, QLayout* middle, QLayout* unblocker) {
        m_extraSecurity = extraSecurity;
        m_unblocker = unblocker;
        addLayout(extraSecurity, 0, 0);
        addLayout(middle, 0, 1);
        addLayout(unblocker, 0, 2);
        addItem(m_chips, 1, 0, 1, 3);
    }

    void setGeometry(const QRect& rect) override {
        QGridLayout::setGeometry(rect);
        place(m_extraSecurityChip, m_extraSecurity->geometry().center().x());
        place(m_unblockerChip, m_unblocker->geometry().center().x());
    }

private:
    // Centred at `anchor` as far as the half of the row that holds the anchor allows.
    void place(QWidget* chip, int anchor) const {
        const QRect row = m_chips->geometry();
        const int width = std::min(chip->sizeHint().width(), (row.width() - kChipGap) / 2);
        const int middle = row.center().x();
        const int first = anchor < middle ? row.left() : middle + kChipGap / 2;
        const int last = anchor < middle ? middle - kChipGap / 2 - width : row.right() + 1 - width;
        const int left = std::clamp(anchor - width / 2, first, std::max(first, last));
        chip->setGeometry(left, row.top(), width, row.height());
    }

    QWidget* m_extraSecurityChip;
    QWidget* m_unblockerChip;
    ChipRow* m_chips;
    QLayout* m_extraSecurity = nullptr;
    QLayout* m_unblocker = nullptr;
};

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
    // Parented first: Tab reads the strip from the top, the Chain button before the chips below it.
    , m_chain(new QPushButton(this)) {
    setObjectName(QStringLiteral("chainQuickSettings"));
    auto* extraSecurityChip = new ChainModeButton(container, ChainType::extraSecurity, openChainOptions, this);
    auto* left = new QVBoxLayout;
    left->setAlignment(Qt::AlignHCenter);
    left->addWidget(picture(SettingIcon::laptop, this));
    left->addWidget(m_app);
    left->addWidget(arrow(SettingIcon::arrowDownward, this), 0, Qt::AlignHCenter);
    left->addWidget(m_extraSecurity);
    auto* extraSecurityMarker = new FinalIpMarker(
        container, [](ChainStatus status) { return finalIpLevel(status) == ChainTimelineLevel::extraSecurity; });
    extraSecurityMarker->setAlignment(Qt::AlignCenter);

    auto* middle = new QVBoxLayout;
    m_chain->setObjectName(QStringLiteral("chainQuickSettingsButton"));
    m_chain->setProperty("role", QStringLiteral("pill"));
    m_chain->setIcon(Icons::icon(SettingIcon::webhook, palette().color(QPalette::Highlight)));
    m_chain->setCursor(Qt::PointingHandCursor);
    connect(m_chain, &QPushButton::clicked, this, [openChainOptions] { openChainOptions(); });
    middle->addWidget(m_chain, 0, Qt::AlignHCenter);
    auto* through = new QHBoxLayout;
    through->addWidget(arrow(Icon::arrowForward, this));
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
    through->addWidget(arrow(Icon::arrowForward, this));
    middle->addLayout(through);
    middle->addStretch(1);

    auto* unblockerChip = new ChainModeButton(container, ChainType::unblocker, openChainOptions, this);
    auto* right = new QVBoxLayout;
    right->setAlignment(Qt::AlignHCenter);
    right->addWidget(picture(SettingIcon::wifi, this));
    right->addWidget(m_filtering);
    right->addWidget(arrow(Icon::arrowUpward, this), 0, Qt::AlignHCenter);
    right->addWidget(m_unblocker);

    auto* columns = new StripLayout(this, extraSecurityChip, unblockerChip);
    // Flush with the service modes and the sharing tile above: a narrow sheet needs every pixel for the levels' names.
    columns->setContentsMargins(0, 8, 0, 8);
    columns->addColumns(left, middle, right);
    columns->addWidget(extraSecurityMarker, 2, 0);
    // The middle takes what its texts need and the two levels share the rest alike, so the strip stays symmetric.
    columns->setColumnStretch(0, 1);
    columns->setColumnStretch(2, 1);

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
