/*
 * Paints an icon and one line of text by hand, so that the text can shorten to the width at hand.
 * The constructor fixes the font, the size hints measure the text with it, and painting lays out
 * the same icon size and gap, mirrored for right-to-left layouts.
 */
#include "features/subscription/view/subscription_status_row.h"

#include "features/common/view/sized_font.h"

#include <QPainter>
#include <QStyle>

namespace zelno {

namespace {

constexpr int kIconSize = 13;
constexpr int kGap = 5;
constexpr int kTextPixels = 11;

} // namespace

SubscriptionStatusRow::SubscriptionStatusRow(Icon icon, const QString& text, const QColor& colour, QFont::Weight weight,
                                             QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_text(text)
    , m_colour(colour) {
    setFont(sizedFont(font(), kTextPixels, weight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text is painted and not held by a label, so a screen reader gets it from here.
    setAccessibleName(text);
}

QSize SubscriptionStatusRow::sizeHint() const {
    return QSize(kIconSize + kGap + fontMetrics().horizontalAdvance(m_text),
                 std::max(kIconSize, fontMetrics().height()));
}

// Room for the icon alone is enough for a layout, which may therefore squeeze the row below its
// full text.
QSize SubscriptionStatusRow::minimumSizeHint() const {
    return QSize(kIconSize, sizeHint().height());
}

void SubscriptionStatusRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap glyph = Icons::pixmap(m_icon, kIconSize, m_colour, devicePixelRatioF());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int iconX = rightToLeft ? width() - kIconSize : 0;
    painter.drawPixmap(QPoint(iconX, (height() - kIconSize) / 2), glyph);
    // In a row 100 wide the text starts at 18 and is 82 wide; right to left, the icon moves to 87
    // and the text starts at 0.
    const QRect textRect = rightToLeft ? QRect(0, 0, width() - kIconSize - kGap, height())
                                       : QRect(kIconSize + kGap, 0, width() - kIconSize - kGap, height());
    painter.setPen(m_colour);
    // The alignment is mirrored as well, which keeps the text beside its icon.
    painter.drawText(textRect, QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter),
                     fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width()));
}

} // namespace zelno

#include "moc_subscription_status_row.cpp"
