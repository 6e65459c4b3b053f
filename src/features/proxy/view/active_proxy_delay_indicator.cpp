/*
 * Draws a pill-shaped button with a speed icon and, beside it, a shimmering bar or the delay.
 * setDelay() sets the state that visibility, shimmer and accessible name follow, and shownText()
 * derives the text used for both measuring and painting. Until retranslate() has supplied the
 * translations, a timeout has no text and no accessible name is set.
 */
#include "features/proxy/view/active_proxy_delay_indicator.h"

#include "core/localization/translations.h"
#include "ui/looping_phase.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace zelno {

namespace {

constexpr int kTimeoutAboveMs = 65000;
constexpr int kIconSize = 18;
constexpr int kShimmerWidth = 56;
// A soft highlight crossing a small pill needs no more than ten frames a second, and each frame redraws the home
// page's layers under the pill.
constexpr std::chrono::milliseconds kShimmerPeriod{1200};
constexpr std::chrono::milliseconds kShimmerFrame{100};
const QColor& kErrorColour = FixedColours::error;

} // namespace

ActiveProxyDelayIndicator::ActiveProxyDelayIndicator(QWidget* parent)
    : QAbstractButton(parent)
    , m_shimmer(new LoopingPhase(this, kShimmerPeriod, kShimmerFrame)) {
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setFont(bold);
    setVisible(false);
}

void ActiveProxyDelayIndicator::setDelay(std::optional<int> delayMs) {
    m_delayMs = delayMs;
    setVisible(delayMs.has_value());
    // Each value below 1 counts as untested. With a measured delay, or none, the animation is not
    // wanted.
    m_shimmer->setWanted(delayMs && *delayMs < 1);
    announce();
    // The preferred width depends on the text, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

void ActiveProxyDelayIndicator::retranslate(const Translations& t) {
    // Only the pointer is kept, so the translations must outlive this widget or be replaced by
    // another call.
    m_translations = &t;
    announce();
    updateGeometry();
    update();
}

QString ActiveProxyDelayIndicator::shownText() const {
    if (!m_delayMs || *m_delayMs < 1)
        return {};
    // 65000 still reads "65000 ms"; 65001 is the first timeout.
    if (*m_delayMs > kTimeoutAboveMs)
        return m_translations ? m_translations->common.timeout() : QString();
    return QString::number(*m_delayMs) + QStringLiteral(" ms");
}

bool ActiveProxyDelayIndicator::isShimmering() const {
    return m_shimmer->isTicking();
}

void ActiveProxyDelayIndicator::announce() {
    if (!m_translations || !m_delayMs)
        return;
    const auto& delay = m_translations->pages.proxies.delay;
    if (*m_delayMs < 1)
        setAccessibleName(delay.testing());
    else if (*m_delayMs > kTimeoutAboveMs)
        setAccessibleName(delay.timeout());
    else
        setAccessibleName(delay.result(*m_delayMs));
}

QSize ActiveProxyDelayIndicator::sizeHint() const {
    const int content = m_delayMs && *m_delayMs < 1 ? kShimmerWidth : fontMetrics().horizontalAdvance(shownText());
    // Margin, icon, gap, content, margin: with the shimmer 12 + 18 + 8 + 56 + 12 = 106 pixels
    // wide. paintEvent() places its parts with the same numbers, so change both together or the
    // text no longer fits.
    return {12 + kIconSize + 8 + content + 12, std::max(fontMetrics().height(), kIconSize) + 12};
}

void ActiveProxyDelayIndicator::paintEvent(QPaintEvent*) {
    if (!m_delayMs)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = FixedColours::onHomeStrong;
    if (underMouse() || hasFocus()) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(rect()), 24, 24);
        painter.fillPath(hover, FixedColours::homeHover);
    }
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), 24, FixedColours::focusRingOnDark);
    const int centreY = height() / 2;
    // The icon leads, at the right in a right-to-left page.
    const QRect icon =
        QStyle::visualRect(layoutDirection(), rect(), QRect(12, centreY - kIconSize / 2, kIconSize, kIconSize));
    painter.drawPixmap(icon.topLeft(), Icons::pixmap(Icon::speed, kIconSize, text, devicePixelRatioF()));
    // At a width of 106 the content starts at 38 and is 56 wide; visualRect() mirrors it for
    // right-to-left pages.
    const QRect content = QStyle::visualRect(
        layoutDirection(), rect(), QRect(12 + kIconSize + 8, 0, width() - (12 + kIconSize + 8) - 12, height()));
    if (*m_delayMs < 1) {
        // QRect::right() is one less than the true edge, hence the + 1 before the bar's width is
        // taken off.
        const QRectF bar(layoutDirection() == Qt::RightToLeft ? content.right() + 1 - kShimmerWidth : content.left(),
                         centreY - 7, kShimmerWidth, 14);
        QLinearGradient shine(bar.topLeft(), bar.topRight());
        const qreal at = m_shimmer->value();
        shine.setColorAt(0, FixedColours::homeShineEdge);
        // A gradient keeps one colour per position. Clamping holds the highlight off 0 and 1,
        // where it would replace an edge colour or be replaced by it.
        shine.setColorAt(std::clamp(at, 0.01, 0.99), FixedColours::homeShine);
        shine.setColorAt(1, FixedColours::homeShineEdge);
        QPainterPath pill;
        pill.addRoundedRect(bar, 7, 7);
        painter.fillPath(pill, shine);
        return;
    }
    painter.setPen(*m_delayMs > kTimeoutAboveMs ? kErrorColour : text);
    painter.drawText(content, QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter),
                     shownText());
}

} // namespace zelno

#include "moc_active_proxy_delay_indicator.cpp"
