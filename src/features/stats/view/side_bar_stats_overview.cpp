/*
 * Shows traffic figures as one compact card or two expanded ones, held as pages of one stack.
 * Three subscriptions drive it: texts go to retranslate(), the stored preference to showExpanded()
 * and the stats to showFigures(). The toggle only writes the preference, and the layout follows
 * when the new value is reported. The expanded cards are null until first needed, so code that
 * fills them checks m_live first.
 */
#include "features/stats/view/side_bar_stats_overview.h"

#include "core/localization/locale_preferences.h"
#include "core/utils/byte_formatter.h"
#include "core/utils/detach.h"
#include "features/stats/notifier/show_all_sidebar_stats.h"
#include "features/stats/notifier/stats_notifier.h"
#include "features/stats/view/stats_card.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_icon.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zelno {

namespace {

constexpr int kAnimationMs = 250;
// A turn of 360 degrees looks like none, so the expanded state shows the icon as drawn and the
// collapsed state shows it upside down. Using 360 instead of 0 lets the angle rise from 180 on
// expanding and fall back on collapsing.
constexpr double kExpandedTurn = 360.0;
constexpr double kCollapsedTurn = 180.0;

QLabel* iconLabel(Icon icon, const QColor& colour) {
    auto* label = new QLabel;
    label->setPixmap(Icons::pixmap(icon, 14, colour, 2.0));
    return label;
}

// An arrow of the traffic's direction, coloured by the theme's rule for `trend`.
QLabel* arrowLabel(const QString& arrow, const QString& trend) {
    auto* label = new QLabel(arrow);
    label->setProperty("trend", trend);
    return label;
}

} // namespace

SideBarStatsOverview::SideBarStatsOverview(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container) {
    setObjectName(QStringLiteral("sideBarStats"));
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("statsToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setIconSize(QSize(16, 16));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setContentsMargins(2, 2, 2, 2);
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        detach(m_container.notifier(showAllSidebarStatsProvider).update(!m_container.read(showAllSidebarStatsProvider)),
               QStringLiteral("storing which figures the sidebar shows"), m_logger);
    });
    layout->addWidget(m_toggle, 0, Qt::AlignLeading);

    m_pages = new QStackedWidget(this);
    m_traffic = new StatsCard(QStringLiteral("trafficCard"), {{iconLabel(Icon::speed, secondary), {}},
                                                              {iconLabel(Icon::cloudDownload, secondary), {}}});
    // Added first, which makes it page 0; the expanded page becomes page 1 when it is made.
    // showExpanded() relies on these indexes.
    m_pages->addWidget(m_traffic);
    layout->addWidget(m_pages);
    // One effect on the stack fades whichever page is current. It has to stay installed, since
    // showExpanded() animates its opacity.
    auto* fade = new QGraphicsOpacityEffect(m_pages);
    fade->setOpacity(1.0);
    m_pages->setGraphicsEffect(fade);

    m_turn = new QVariantAnimation(this);
    m_turn->setDuration(kAnimationMs);
    connect(m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { paintChevron(value.toDouble()); });

    // The subscriptions come last because their callbacks use the cards, the stack and the
    // animation made above.
    m_translations = bindTexts(container, [this](const Translations& t) { retranslate(t); });
    // The first call has no previous value, so the stored layout appears at once; later changes
    // are animated.
    m_preference = container.listen(
        showAllSidebarStatsProvider,
        [this](const bool* previous, const bool& next) { showExpanded(next, previous != nullptr); }, true);
    m_stats = container.listen(
        statsNotifierProvider,
        [this](const auto*, const AsyncValue<qcore::SystemInfo>& next) {
            // Loading and errors show the empty record.
            showFigures(next.isData() ? *next.valueOrNull() : qcore::SystemInfo());
        },
        true);
}

void SideBarStatsOverview::retranslate(const Translations& t) {
    m_toggle->setText(m_expanded ? t.common.showLess() : t.common.showMore());
    m_toggle->setAccessibleName(m_toggle->text());
    m_traffic->setTitle(t.components.stats.traffic());
    m_traffic->setSemanticLabel(0, t.components.stats.speed());
    m_traffic->setSemanticLabel(1, t.components.stats.totalTransferred());
    // Nothing more to name before the first expansion. showExpanded() calls this method again
    // after making the cards, and that gives them their texts.
    if (m_live == nullptr)
        return;
    m_live->setTitle(t.components.stats.trafficLive());
    m_total->setTitle(t.components.stats.trafficTotal());
    for (StatsCard* card : {m_live, m_total}) {
        card->setSemanticLabel(0, t.components.stats.uplink());
        card->setSemanticLabel(1, t.components.stats.downlink());
    }
}

// Made when first shown: its arrows are in no face of the theme's font, and the fallback face the system finds for
// them is loaded, with its caches, as soon as anything measures them.
void SideBarStatsOverview::makeExpandedPage() {
    const QString up = QStringLiteral("up");
    const QString down = QStringLiteral("down");
    auto* expanded = new QWidget(m_pages);
    auto* expandedLayout = new QVBoxLayout(expanded);
    expandedLayout->setContentsMargins(0, 0, 0, 0);
    expandedLayout->setSpacing(8);
    m_live = new StatsCard(QStringLiteral("liveTrafficCard"),
                           {{arrowLabel(QStringLiteral("↑"), up), {}}, {arrowLabel(QStringLiteral("↓"), down), {}}});
    m_total = new StatsCard(QStringLiteral("totalTrafficCard"),
                            {{arrowLabel(QStringLiteral("↑"), up), {}}, {arrowLabel(QStringLiteral("↓"), down), {}}});
    expandedLayout->addWidget(m_live);
    expandedLayout->addWidget(m_total);
    m_pages->addWidget(expanded);
    // Fills the new cards from the last record instead of leaving them blank until the next one
    // arrives. It must follow the assignment of m_live, since showFigures() skips the expanded
    // cards while that is null.
    showFigures(m_figures);
}

void SideBarStatsOverview::showFigures(const qcore::SystemInfo& info) {
    m_traffic->setValue(0, ByteFormatter::speed(info.downlink()));
    m_traffic->setValue(1, ByteFormatter::size(info.downlinktotal()));
    // Kept while collapsed too, for makeExpandedPage(). That method passes m_figures itself, and a
    // protobuf message can be assigned to itself.
    m_figures = info;
    if (m_live == nullptr)
        return;
    // Row 0 is uplink and row 1 downlink, matching the arrows in makeExpandedPage() and the labels
    // in retranslate().
    m_live->setValue(0, ByteFormatter::speed(info.uplink()));
    m_live->setValue(1, ByteFormatter::speed(info.downlink()));
    m_total->setValue(0, ByteFormatter::size(info.uplinktotal()));
    m_total->setValue(1, ByteFormatter::size(info.downlinktotal()));
}

void SideBarStatsOverview::showExpanded(bool expanded, bool animate) {
    // Set before retranslate() runs below, which picks the toggle's text from it.
    m_expanded = expanded;
    // The page has to exist before it is selected: the stack ignores an index it does not have,
    // and the compact card would stay.
    if (expanded && m_live == nullptr)
        makeExpandedPage();
    m_pages->setCurrentIndex(expanded ? 1 : 0);
    // The stack takes the height of the page shown, not of the tallest one.
    for (int index = 0; index < m_pages->count(); ++index)
        m_pages->widget(index)->setSizePolicy(
            QSizePolicy::Preferred, index == m_pages->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // A page with an ignored height adds nothing to the stack's size hint, so the stack shrinks or
    // grows to the current page.
    m_pages->adjustSize();
    const double target = expanded ? kExpandedTurn : kCollapsedTurn;
    // Without loaded translations the texts are left alone; the text binding sets them once they
    // arrive.
    const auto translations = m_container.read(translationsProvider);
    if (const auto* t = translations.valueOrNull())
        retranslate(**t);
    // Here the chevron jumps to its final angle and the opacity stays at the 1.0 set in the
    // constructor.
    if (!animate) {
        paintChevron(target);
        return;
    }
    // Starting a running animation does nothing, so a quick second toggle needs this stop to turn
    // the chevron the other way. The turn then begins at the fixed angle of the state being left:
    // 180 to 360 when expanding, 360 to 180 when collapsing.
    m_turn->stop();
    m_turn->setStartValue(expanded ? kCollapsedTurn : kExpandedTurn);
    m_turn->setEndValue(target);
    m_turn->start();
    auto* fadeIn = new QPropertyAnimation(m_pages->graphicsEffect(), "opacity", this);
    fadeIn->setDuration(kAnimationMs);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    // The fade is made anew for each change and deletes itself at its end; as a child of this
    // widget it also goes if the widget is destroyed first.
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
}

// Runs for each step of the turn, passing 270 degrees halfway, and once directly when nothing is
// animated. The colour is taken from the palette handed to the callback, not fixed beforehand.
void SideBarStatsOverview::paintChevron(double degrees) {
    m_toggle->setIcon(paletteIcon(this, [degrees](const QPalette& palette) {
        const QPixmap chevron = Icons::pixmap(Icon::expandMore, 16, palette.color(QPalette::WindowText), 2.0);
        return QIcon(chevron.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation));
    }));
}

} // namespace zelno

#include "moc_side_bar_stats_overview.cpp"
