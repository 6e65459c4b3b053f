/*
 * Paints a rule as a fixed 64-pixel band and, when it has chips, a strip below that scrolls
 * sideways. The static rectangle functions work from the row rectangle alone and paint() draws
 * with them too, so a click tested against them lands on what is drawn. Chips arrive as a flat
 * list, key then value. chipScroll() sums their widths and paint() places them with the same font
 * and chipWidth(), so the scroll range fits the drawing. Offsets live here by row number, outside
 * the model.
 */
#include "features/route_rules/view/rule_row_delegate.h"

#include "features/route_rules/model/rule_list_model.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/icons.h"
#include "ui/theme/scaled_font.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace zelno {

namespace {

constexpr int rowHeight = 64;
// Includes an 8-pixel gap under the strip, which chipStripRect() takes off: 32 pixels remain, so a
// 28-pixel chip has 2 above and below, and a 24-pixel button has 4.
constexpr int chipStripHeight = 40;
constexpr int chipHeight = 28;
constexpr int chipGap = 8;
constexpr int inset = 16;
constexpr QSize scrollButton(48, 24);

// Measuring and painting both take their font from here; a different font in either would make the
// scroll range miss the drawn width.
QFont chipFontOf(const QFont& font) {
    return scaledFont(font, 0.9);
}

// Mirrors the offsets in paint(): 8 pixels of padding, the key, 6 on each side of the divider, the
// value, 8 of padding. A key of 30 and a value of 50 give 108. Change both places together.
int chipWidth(const QFontMetrics& metrics, const QString& key, const QString& value) {
    return 8 + metrics.horizontalAdvance(key) + 12 + metrics.horizontalAdvance(value) + 8;
}

// A scroll button: rounded on its side towards the strip's middle.
void paintScrollButton(QPainter& painter, const QRect& button, bool start, const QPalette& palette) {
    const qreal radius = 4;
    const QRectF area(button);
    QPainterPath rounded;
    rounded.addRoundedRect(area, radius, radius);
    // Square on the outer side.
    QPainterPath outer;
    // Covers the outer half with a plain rectangle, so the union keeps rounded corners on the
    // inner half alone. For a 48-pixel start button this is the left 24 pixels.
    outer.addRect(start ? area.adjusted(0, 0, -area.width() / 2, 0) : area.adjusted(area.width() / 2, 0, 0, 0));
    const QPainterPath outline = rounded.united(outer);
    painter.setPen(Qt::NoPen);
    QColor shadow = palette.color(QPalette::Shadow);
    shadow.setAlphaF(0.25f);
    painter.setBrush(shadow);
    // Drawn before the fill and 3 pixels lower, so that just its bottom edge shows.
    painter.drawPath(outline.translated(0, 3));
    // A list's highlight is a faint tint of the accent; the button is the accent itself, so chips do not show through.
    QColor fill = palette.color(QPalette::Highlight);
    fill.setAlpha(255);
    painter.setBrush(fill);
    painter.drawPath(outline);
    Icons::paint(painter, start ? Icon::chevronLeft : Icon::chevronRight, button.adjusted(12, 2, -12, -2),
                 palette.color(QPalette::HighlightedText));
}

} // namespace

// Does not ask whether the row has chips; without them this lies below the row, so callers check
// first. A row at top 100 has its strip from 164 to 195.
QRect RuleRowDelegate::chipStripRect(const QRect& row) {
    return QRect(row.left(), row.top() + rowHeight, row.width(), chipStripHeight - 8);
}

QRect RuleRowDelegate::startButtonRect(const QRect& row) {
    const QRect strip = chipStripRect(row);
    return QRect(QPoint(strip.left(), strip.top() + (strip.height() - scrollButton.height()) / 2), scrollButton);
}

QRect RuleRowDelegate::endButtonRect(const QRect& row) {
    const QRect strip = chipStripRect(row);
    // QRect::right() is the last pixel inside, hence the 1. A strip from 0 with width 400 has
    // right() 399, and the button starts at 352 and ends at 399.
    return QRect(
        QPoint(strip.right() + 1 - scrollButton.width(), strip.top() + (strip.height() - scrollButton.height()) / 2),
        scrollButton);
}

ChipStripScroll RuleRowDelegate::chipScroll(const QModelIndex& index, const QRect& row, const QFont& font) const {
    const QStringList chips = index.data(RuleListModel::ChipsRole).toStringList();
    if (chips.isEmpty())
        return {};
    const QFontMetrics metrics(chipFontOf(font));
    // Starts one gap short because the loop adds a gap after each chip, the last included. Chips
    // of 108 and 60 give 24 + 116 + 68 = 208, which is 16 + 108 + 8 + 60 + 16.
    int content = 2 * inset - chipGap;
    // Steps by pairs; the bound leaves out a last key that has no value.
    for (qsizetype at = 0; at + 1 < chips.size(); at += 2)
        content += chipWidth(metrics, chips[at], chips[at + 1]) + chipGap;
    return {.contentWidth = content, .viewWidth = chipStripRect(row).width()};
}

// Zero is stored as absence, which chipOffset() reads back as 0. The key is the row number, so an
// offset does not follow a rule that moves to another row.
void RuleRowDelegate::setChipOffset(int row, int offset) {
    if (offset == 0)
        m_chipOffsets.remove(row);
    else
        m_chipOffsets.insert(row, offset);
}

// Ends with the 64-pixel band, so the chip strip below is not part of the handle.
QRect RuleRowDelegate::handleRect(const QRect& row) {
    return QRect(row.left(), row.top(), handleWidth, rowHeight);
}

QRect RuleRowDelegate::switchRect(const QRect& row) {
    return QRect(row.right() - switchWidth, row.top(), switchWidth, rowHeight);
}

QSize RuleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The height rests on HasChipsRole while paint() draws from ChipsRole, so the model has to
    // keep the two in step or the strip gets no room.
    const bool chips = index.data(RuleListModel::HasChipsRole).toBool();
    // As wide as the list shows, so the chip strip's end button stays in sight on a narrowed window.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    // Gives 64 without chips and 104 with them.
    return QSize(width, rowHeight + (chips ? chipStripHeight : 0));
}

void RuleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view shares this painter between rows, so everything set below is undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const QRect row = option.rect;
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QColor hover = palette.color(QPalette::Highlight);
        hover.setAlphaF(option.state & QStyle::State_HasFocus ? 0.16 : 0.08);
        painter->fillRect(row, hover);
    }
    if ((option.state & QStyle::State_HasFocus) && option.widget && showsFocusRing(option.widget))
        paintFocusRing(*painter, row, 4, palette.color(QPalette::Text));
    const QColor ink = palette.color(QPalette::WindowText);
    QColor secondary = palette.color(QPalette::PlaceholderText);
    Icons::paint(*painter, Icon::dragHandle, handleRect(row).adjusted(12, 20, -12, -20), secondary);

    // Title and subtitle.
    const QRect text(row.left() + handleWidth, row.top() + 10, row.width() - handleWidth - switchWidth - 8, 44);
    QFont small = scaledFont(option.font, 0.9);
    small.setWeight(QFont::Medium);
    painter->setFont(small);
    painter->setPen(secondary);
    const QString outbound = index.data(RuleListModel::OutboundRole).toString();
    painter->drawText(QRect(text.left(), text.top(), text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(outbound, Qt::ElideRight, text.width()));
    const QFont large = scaledFont(option.font, 1.1);
    painter->setFont(large);
    painter->setPen(ink);
    const QString name = index.data(RuleListModel::NameRole).toString();
    // Starts 20 pixels below the outbound line, whose box is 18 high. The two lines fill 44
    // pixels, which with 10 above and below make up the 64 of the band.
    painter->drawText(QRect(text.left(), text.top() + 20, text.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(large).elidedText(name, Qt::ElideRight, text.width()));

    // The switch: a rounded track with its thumb at the end that says on.
    const bool enabled = index.data(RuleListModel::EnabledRole).toBool();
    // The offset is half of 44 by 24, which centres the track in the clickable area.
    const QRect track = QRect(0, 0, 44, 24).translated(switchRect(row).center() - QPoint(22, 12));
    const QColor accent = palette.color(QPalette::Highlight);
    painter->setPen(enabled ? Qt::NoPen : QPen(secondary, 2));
    painter->setBrush(enabled ? accent : palette.color(QPalette::Base));
    painter->drawRoundedRect(track, 12, 12);
    const int thumb = enabled ? 18 : 12;
    // 12 is half the track's height, so the thumb shares its centre with the rounded end.
    const QPoint centre(enabled ? track.right() - 12 : track.left() + 12, track.center().y());
    painter->setPen(Qt::NoPen);
    painter->setBrush(enabled ? palette.color(QPalette::HighlightedText) : secondary);
    // drawEllipse takes radii, hence the halves: 9 when on, 6 when off.
    painter->drawEllipse(centre, thumb / 2, thumb / 2);

    // Chips, scrolled by the row's offset and clipped at the strip's ends.
    const QStringList chips = index.data(RuleListModel::ChipsRole).toStringList();
    if (!chips.isEmpty()) {
        const QRect stripArea = chipStripRect(row);
        const ChipStripScroll scroll = chipScroll(index, row, option.font);
        // The stored offset can lie beyond the range once the view widens or the chips change. It
        // is clamped for this drawing alone, as paint() is const.
        const int offset = scroll.clamped(chipOffset(index.row()));
        // A second save, so the clip ends before the scroll buttons are drawn.
        painter->save();
        painter->setClipRect(stripArea);
        const QFont chipFont = chipFontOf(option.font);
        painter->setFont(chipFont);
        const QFontMetrics metrics(chipFont);
        QColor surface = palette.color(QPalette::AlternateBase);
        const int top = stripArea.top() + (stripArea.height() - chipHeight) / 2;
        int x = stripArea.left() + inset - offset;
        for (qsizetype at = 0; at + 1 < chips.size() && x < stripArea.right(); at += 2) {
            const int keyWidth = metrics.horizontalAdvance(chips[at]);
            const int valueWidth = metrics.horizontalAdvance(chips[at + 1]);
            const QRect chip(x, top, chipWidth(metrics, chips[at], chips[at + 1]), chipHeight);
            // Moves on before the skip below, or the chips after a hidden one would land in its
            // place. A chip at 16 with width 108 ends at 123, and the next starts at 132.
            x = chip.right() + 1 + chipGap;
            if (chip.right() < stripArea.left())
                continue;
            painter->setPen(Qt::NoPen);
            painter->setBrush(surface);
            painter->drawRoundedRect(chip, 8, 8);
            painter->setPen(ink);
            painter->drawText(QRect(chip.left() + 8, chip.top(), keyWidth, chipHeight), Qt::AlignVCenter, chips[at]);
            painter->setPen(QPen(secondary, 1));
            // With a key of 30 the divider is 44 from the chip's left and the value starts at 50;
            // a value of 50 then leaves the 8 of padding that chipWidth() counted.
            const int divider = chip.left() + 8 + keyWidth + 6;
            painter->drawLine(divider, chip.top() + 6, divider, chip.bottom() - 6);
            painter->setPen(ink);
            painter->drawText(QRect(divider + 6, chip.top(), valueWidth, chipHeight), Qt::AlignVCenter, chips[at + 1]);
        }
        painter->restore();
        // Drawn after the chips, to lie over them, and judged by the clamped offset so that a
        // button matches what is in view.
        if (scroll.showsStartButton(offset))
            paintScrollButton(*painter, startButtonRect(row), true, palette);
        if (scroll.showsEndButton(offset))
            paintScrollButton(*painter, endButtonRect(row), false, palette);
    }
    painter->restore();
}

} // namespace zelno

#include "moc_rule_row_delegate.cpp"
