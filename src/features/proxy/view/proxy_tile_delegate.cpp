/*
 * Paints a grid cell straight from the model's roles, without child widgets. paint() cuts the cell
 * into a badge, a two-line text block and a trailing column, mirrors them for right-to-left, and
 * hands the badge and the two names to helpers. Those helpers fill the flag and text caches on
 * first use, even though painting is const, so repeated repaints reuse the prepared pictures and
 * layouts.
 */
#include "features/proxy/view/proxy_tile_delegate.h"

#include "features/common/view/country_flag.h"
#include "features/common/view/sized_font.h"
#include "features/proxy/model/proxies_list_model.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QPainter>
#include <QtMath>

namespace zelno {

namespace {

// Measured from the cell's edge, not the tile's: the tile is inset by 4, so paint() adds only the
// remaining 12.
constexpr int kPadding = 16;
constexpr int kBadgeSize = 40;
constexpr int kBadgeGap = 8;
constexpr int kTrailingWidth = 56;

} // namespace

ProxyTileDelegate::ProxyTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// The country's round flag, or a globe when the core knows no country (or one without a flag).
void ProxyTileDelegate::paintBadge(QPainter* painter, const QRect& area, const QString& countryCode,
                                   const QPalette& palette) const {
    // Pixmaps are requested for the device's pixel ratio, so that they stay sharp on scaled
    // screens.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QRect inner = area.adjusted(4, 4, -4, -4);
    const QString key = countryCode.toLower();
    auto cached = m_flags.find(key);
    // A null pixmap is stored too, so a code without a flag is looked up once and then goes
    // straight to the globe. The globe is requested at each paint because its colour follows the
    // palette.
    if (cached == m_flags.end())
        cached = m_flags.insert(key, CountryFlag::pixmap(key, inner.width(), ratio));
    if (cached->isNull()) {
        painter->drawPixmap(
            inner, Icons::pixmap(Icon::publicGlobe, inner.width(), palette.color(QPalette::PlaceholderText), ratio));
        return;
    }
    painter->drawPixmap(inner, *cached);
}

namespace {

// How long the run of pictographs (flags and other emoji, with their joiners, selectors and modifiers) that begins
// `text` is; 0 when it begins with something else.
qsizetype leadingEmojiLength(const QString& text) {
    // Counts UTF-16 units, not characters. A flag such as 🇩🇪 is two code points above 0x1F000,
    // each a surrogate pair, so "🇩🇪 Berlin" gives 4 and stops at the space.
    qsizetype length = 0;
    while (length < text.size()) {
        const bool pair =
            length + 1 < text.size() && text[length].isHighSurrogate() && text[length + 1].isLowSurrogate();
        const char32_t codePoint =
            pair ? QChar::surrogateToUcs4(text[length], text[length + 1]) : text[length].unicode();
        // The zero-width joiner and the variation selectors lie below 0x1F000 and count only
        // inside a run; a text that begins with one gives 0.
        const bool joins = codePoint == 0x200D || (codePoint >= 0xFE00 && codePoint <= 0xFE0F);
        if (codePoint < 0x1F000 && !(joins && length > 0))
            break;
        length += pair ? 2 : 1;
    }
    return length;
}

} // namespace

// The cache owns the returned line, and a later insert may evict it, so use it within the current
// paint and do not store it.
QStaticText* ProxyTileDelegate::preparedLine(const QFont& font, int width, const QString& text) const {
    // The separator keeps the three parts apart; without it, width 1 with text "23" and width 12
    // with text "3" would share a key.
    const QString key = font.key() + u'\x1f' + QString::number(width) + u'\x1f' + text;
    QStaticText* line = m_lines.object(key);
    if (!line) {
        line = new QStaticText(width < 0 ? text : QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
        line->setTextFormat(Qt::PlainText);
        // Lays the text out now for this font, which the painter must also have set when drawing,
        // or the layout is done again.
        line->prepare(QTransform(), font);
        m_lines.insert(key, line);
    }
    return line;
}

void ProxyTileDelegate::paintLine(QPainter* painter, const QRect& area, Qt::Alignment alignment,
                                  const QString& text) const {
    const QFont& font = painter->font();
    // Laying out a colour emoji reads its picture again each time, and every re-sort shows tiles with names not laid
    // out before: a leading flag is laid out once for all names, apart from the rest of each name. Right-to-left names
    // stay whole, as the emoji's side depends on them.
    const qsizetype emojiLength = text.isRightToLeft() ? 0 : leadingEmojiLength(text);
    // Still valid after the second preparedLine() call below: each line costs 1 of 1024, and the
    // cache evicts the least recently used first, while this one has just been used.
    QStaticText* emoji = emojiLength > 0 ? preparedLine(font, -1, text.left(emojiLength)) : nullptr;
    // Rounded up to whole pixels, so the rest gets an integer width: in an area 100 wide, an emoji
    // of 18.4 takes 19 and leaves 81 for the name.
    const int emojiWidth = emoji ? qCeil(emoji->size().width()) : 0;
    // With no room left beside the emoji, the whole text is laid out and cut as one line instead.
    if (emojiWidth >= area.width())
        emoji = nullptr;
    const QStaticText* line = emoji ? preparedLine(font, area.width() - emojiWidth, text.mid(emojiLength))
                                    : preparedLine(font, area.width(), text);
    const qreal width = (emoji ? emojiWidth : 0) + line->size().width();
    const QFontMetrics metrics(font);
    // QRect::right() is the last pixel inside the rectangle, hence the 1 added to reach the edge.
    const qreal x = alignment & Qt::AlignRight ? area.right() + 1 - width : area.left();
    const qreal y = area.top() + (area.height() - metrics.height()) / 2.0;
    if (emoji)
        painter->drawStaticText(QPointF(x, y), *emoji);
    painter->drawStaticText(QPointF(x + (emoji ? emojiWidth : 0), y), *line);
}

QColor ProxyTileDelegate::delayColor(DelayBand band, bool dark) {
    switch (band) {
    case DelayBand::fast:
        return FixedColours::delayFast(dark);
    case DelayBand::medium:
        return FixedColours::delayMedium(dark);
    // Slow shares the return after the switch, so the function has a result for any value of
    // `band`.
    case DelayBand::slow:
        break;
    }
    return FixedColours::delaySlow(dark);
}

bool ProxyTileDelegate::isDark(const QPalette& palette) {
    // Lightness runs from 0 to 255, so the line is drawn at the middle of the range.
    return palette.color(QPalette::Window).lightness() < 128;
}

QSize ProxyTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The fallback of 268 serves callers that ask before the item has a rectangle.
    return {option.rect.width() > 0 ? option.rect.width() : 268, kTileHeight};
}

void ProxyTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The same painter goes on to other cells, so pen, brush, font and render hint must be
    // restored at the end; an early return would have to restore them as well.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    // Insetting by 4 on every side leaves a gap of 8 between neighbouring tiles.
    const QRect tile = option.rect.adjusted(4, 4, -4, -4);
    // Selection is read from the model's role, not from the view's selection state. It gets a
    // stronger tint than hover or focus, and wins when both apply.
    const bool selected = index.data(ProxiesListModel::SelectedRole).toBool();
    if (selected || option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QColor tint = palette.color(QPalette::Highlight);
        tint.setAlphaF(selected ? 0.28 : 0.10);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(tile, 12, 12);
    }
    if ((option.state & QStyle::State_HasFocus) && option.widget && showsFocusRing(option.widget))
        paintFocusRing(*painter, tile, 12, palette.color(QPalette::Text));
    const bool rightToLeft = option.direction == Qt::RightToLeft;
    QRect content = tile.adjusted(kPadding - 4, 0, -(kPadding - 4), 0);
    QRect badge(0, 0, kBadgeSize, kBadgeSize);
    badge.moveCenter(content.center());
    badge.moveLeft(rightToLeft ? content.right() - kBadgeSize + 1 : content.left());
    paintBadge(painter, badge, index.data(ProxiesListModel::CountryCodeRole).toString(), palette);

    // For a cell 268 wide starting at 0, the content spans 16 to 251, the badge 16 to 55, the text
    // 64 to 195 and the trailing column 196 to 251.
    QRect text = content.adjusted(kBadgeSize + kBadgeGap, 0, -kTrailingWidth, 0);
    QRect trailing(content.right() - kTrailingWidth + 1, content.top(), kTrailingWidth, content.height());
    if (rightToLeft) {
        text = content.adjusted(kTrailingWidth, 0, -(kBadgeSize + kBadgeGap), 0);
        trailing.moveLeft(content.left());
    }
    // Sides worked out for the tile's direction: absolute, or the painter would turn them back.
    const Qt::Alignment start = (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const Qt::Alignment end = (rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;

    const QFont title = sizedFont(option.font, 15, QFont::Medium);
    const QFont subtitle = sizedFont(option.font, 12);
    // In a cell 72 high starting at 0 the centre is 35, so the title covers 14 to 35 and the
    // subtitle 37 to 54.
    const QRect titleRect(text.left(), text.center().y() - 21, text.width(), 22);
    const QRect subtitleRect(text.left(), text.center().y() + 2, text.width(), 18);
    painter->setFont(title);
    painter->setPen(palette.color(QPalette::Text));
    paintLine(painter, titleRect, start, index.data(Qt::DisplayRole).toString());
    painter->setFont(subtitle);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    paintLine(painter, subtitleRect, start,
              index.data(ProxiesListModel::TypeRole).toString() +
                  index.data(ProxiesListModel::GroupSuffixRole).toString());

    const int delay = index.data(ProxiesListModel::DelayRole).toInt();
    const bool carried = index.data(ProxiesListModel::CarriedTrafficRole).toBool();
    // A delay of 0 means there is nothing to show. Delay and mark each sit near the middle when
    // alone; together the delay moves up to the title's line and the mark down to the subtitle's.
    if (delay != 0) {
        painter->setFont(sizedFont(option.font, 14, QFont::DemiBold));
        painter->setPen(delayColor(delayBand(delay), isDark(palette)));
        painter->drawText(QRect(trailing.left(), trailing.center().y() - (carried ? 21 : 10), trailing.width(), 20),
                          end, delayText(delay));
    }
    if (carried) {
        painter->setFont(subtitle);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(trailing.left(), trailing.center().y() + (delay != 0 ? 2 : -9), trailing.width(), 18),
                          end, QStringLiteral("⬩"));
    }
    painter->restore();
}

} // namespace zelno

#include "moc_proxy_tile_delegate.cpp"
