/*
 * Builds and paints the bar at the top of a chain station. The constructor puts the icon and the
 * title in a row and adds the marker and the mode chip only at the levels that have them;
 * paintEvent draws the bar's background beneath these child widgets. The title follows the
 * translations, while the level is fixed for the widget's life.
 */
#include "features/chain/view/chain_timeline_header.h"

#include "core/localization/locale_preferences.h"
#include "features/chain/view/chain_mode_button.h"
#include "features/chain/view/final_ip_marker.h"
#include "features/settings/view/setting_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace zelno {

namespace {

constexpr int kHeight = 32;
constexpr int kLevelIconSize = 20;

} // namespace

// The switch has no default, so a compiler can warn when a new level gets no icon; the return
// after it serves only values outside the listed levels.
Icon ChainTimelineHeader::iconOf(ChainTimelineLevel level) {
    switch (level) {
    case ChainTimelineLevel::app:
        return SettingIcon::laptop;
    case ChainTimelineLevel::extraSecurity:
        return SettingIcon::shield;
    case ChainTimelineLevel::mainProfile:
        return SettingIcon::lan;
    case ChainTimelineLevel::unblocker:
        return SettingIcon::lockOpen;
    case ChainTimelineLevel::filtering:
        return SettingIcon::wifi;
    }
    return SettingIcon::lan;
}

ChainTimelineHeader::ChainTimelineHeader(ProviderContainer& container, ChainTimelineLevel level, QWidget* parent)
    : QWidget(parent)
    , m_level(level)
    , m_icon(new QLabel)
    , m_title(new QLabel) {
    setObjectName(textOf(level).section(u'.', 1) + QStringLiteral("Header"));
    setMinimumHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 4, 0);
    row->setSpacing(8);
    m_icon->setPixmap(
        Icons::pixmap(iconOf(level), kLevelIconSize, palette().color(QPalette::WindowText), devicePixelRatioF()));
    row->addWidget(m_icon);
    m_title->setProperty("role", QStringLiteral("titleSmall"));
    row->addWidget(m_title, 1);
    // The final address is marked at these two levels only. Both headers hold a marker, and each
    // compares the level derived from the chain status with its own, so at most one of the two
    // stands out at a time.
    if (level == ChainTimelineLevel::extraSecurity || level == ChainTimelineLevel::mainProfile) {
        row->addWidget(
            new FinalIpMarker(container, [level](ChainStatus status) { return finalIpLevel(status) == level; }));
    }
    // Levels without a chain type yield nothing here and get no mode chip.
    if (const auto type = chainTypeOf(level))
        row->addWidget(new ChainModeButton(container, *type));
    m_translations =
        bindTexts(container, [this](const Translations& t) { m_title->setText(present(m_level, t).title); });
}

void ChainTimelineHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded at the end side only: the start joins the line of the station.
    const QRectF bar = QRectF(rect()).adjusted(0, 0, -0.5, 0);
    // Half the height makes the end a semicircle, also when the layout makes the bar taller than
    // its minimum.
    const qreal radius = bar.height() / 2;
    QPainterPath path;
    path.addRoundedRect(bar, radius, radius);
    // Squares off the start side by covering its two round corners with a strip one radius wide.
    // For a bar 199.5 wide and 32 high the radius is 16, so the strip spans 0 to 16 from left to
    // right, or 183.5 to 199.5 in a right-to-left layout.
    const QRectF square = layoutDirection() == Qt::RightToLeft ? bar.adjusted(bar.width() - radius, 0, 0, 0)
                                                               : bar.adjusted(0, 0, -(bar.width() - radius), 0);
    path.addRect(square);
    // The strip overlaps the rounded bar; the default odd-even rule would leave that overlap
    // unpainted.
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, palette().color(QPalette::AlternateBase));
}

} // namespace zelno

#include "moc_chain_timeline_header.cpp"
