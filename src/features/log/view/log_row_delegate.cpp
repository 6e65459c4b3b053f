/*
 * Measures and draws the rows of the log list. sizeHint adds up the margins, header and wrapped
 * message that paint later draws, and both use messageArea and wrapping, so a change to the layout
 * has to reach both. Measured heights are cached by message text, for one width and one font at a
 * time.
 */
#include "features/log/view/log_row_delegate.h"

#include "features/common/view/sized_font.h"
#include "features/log/model/log_list_model.h"
#include "ui/theme/contrast.h"
#include "ui/theme/focus_ring.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace zelno {

namespace {

constexpr int kSide = 16;
// Serves as the padding below the message as well as above the header.
constexpr int kTop = 8;
constexpr int kHeaderHeight = 18;
constexpr int kGap = 2;
// More texts than the core's buffer holds: the cache starts over rather than grow.
constexpr qsizetype kMostCachedHeights = 4096;

QRect messageArea(const QRect& row) {
    // The height is left at zero: sizeHint needs just the width, and paint sets the bottom from
    // the real row.
    return QRect(row.left() + kSide, row.top() + kTop + kHeaderHeight + kGap, row.width() - 2 * kSide, 0);
}

QTextOption wrapping(Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Long words (links, paths) break anywhere rather than run out of the row.
int messageHeight(const QFont& font, const QString& text, int width) {
    QTextLayout layout(text, font);
    layout.setTextOption(wrapping(Qt::AlignLeft));
    layout.beginLayout();
    qreal height = 0;
    // Each line needs its width before the next one is created, since the width decides where the
    // text breaks and the next line begins.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A row narrower than its two margins gives a negative width, which is raised to one pixel
        // here.
        line.setLineWidth(std::max(1, width));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up, so that a fraction of a pixel does not cut into the last line.
    return int(std::ceil(height));
}

} // namespace

LogRowDelegate::LogRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

QColor LogRowDelegate::levelColor(LogLevel level) {
    switch (level) {
    case LogLevel::trace:
        return {0x40, 0xC4, 0xFF};
    case LogLevel::debug:
        return {0x9E, 0x9E, 0x9E};
    case LogLevel::info:
        return {0x8B, 0xC3, 0x4A};
    case LogLevel::warn:
        return {0xFF, 0x98, 0x00};
    case LogLevel::error:
        return {0xFF, 0x52, 0x52};
    // Both share the red below, which also catches a number outside the enum, as paint casts the
    // level from a plain int.
    case LogLevel::fatal:
    case LogLevel::panic:
        break;
    }
    return {0xF4, 0x43, 0x36};
}

int LogRowDelegate::cachedMessageHeight(const QFont& font, const QString& text, int width) const {
    // The text alone is the key, so a new width or font makes every cached height wrong and the
    // cache starts over. After a resize each message is laid out once more when its row is next
    // measured.
    if (width != m_heightsWidth || font != m_heightsFont || m_heights.size() >= kMostCachedHeights) {
        m_heights.clear();
        m_heightsWidth = width;
        m_heightsFont = font;
    }
    if (const auto found = m_heights.constFind(text); found != m_heights.constEnd())
        return *found;
    const int height = messageHeight(font, text, width);
    m_heights.insert(text, height);
    return height;
}

QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view may ask with an empty rectangle; the message is then wrapped for 600 less both
    // sides, 568 pixels.
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    // Must be the font paint uses for the message, or the lines would break elsewhere than
    // measured.
    const int text = cachedMessageHeight(sizedFont(option.font, 12), index.data(Qt::DisplayRole).toString(),
                                         messageArea(QRect(0, 0, width, 0)).width());
    // Padding, header, gap, message, padding and a pixel for the divider: a message 30 high gives
    // 8 + 18 + 2 + 30 + 8 + 1 = 67.
    return {width, kTop + kHeaderHeight + kGap + text + kTop + 1};
}

void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view uses the same painter for other rows, so the font and pen set below must be undone
    // by the restore at the end; an early return would skip it.
    painter->save();
    const QPalette& palette = option.palette;
    const QRect row = option.rect;
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = palette.color(QPalette::Highlight);
        focus.setAlphaF(0.10);
        painter->fillRect(row, focus);
    }
    // The tint above marks focus by itself; the ring also needs a widget, which a style option may
    // lack, to ask whether it is shown.
    if ((option.state & QStyle::State_HasFocus) && option.widget && showsFocusRing(option.widget))
        paintFocusRing(*painter, row, 4, palette.color(QPalette::Text));
    // One rectangle for both header texts: the level name is drawn at its start side and the time
    // at its end side.
    const QRect header(row.left() + kSide, row.top() + kTop, row.width() - 2 * kSide, kHeaderHeight);
    const bool rightToLeft = option.direction == Qt::RightToLeft;
    // Sides on the screen: a right-to-left painter would mirror them once more and draw both texts on one side.
    const Qt::Alignment start = (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const Qt::Alignment end = (rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;
    painter->setFont(sizedFont(option.font, 12, QFont::Bold));
    // The level colours are made for a dark list; on a light one they are darkened until they read.
    const QColor level = levelColor(static_cast<LogLevel>(index.data(LogListModel::LevelRole).toInt()));
    painter->setPen(readableOn(level, palette.color(QPalette::Base), textContrast));
    painter->drawText(header, start, index.data(LogListModel::LevelNameRole).toString());
    painter->setFont(sizedFont(option.font, 12));
    painter->setPen(palette.color(QPalette::PlaceholderText));
    // Times and the core's messages are left-to-right texts: a right-to-left page places them at its start but
    // keeps their order of characters.
    painter->drawText(header, end | Qt::TextForceLeftToRight, index.data(LogListModel::TimeRole).toString());

    QRect message = messageArea(row);
    // In a row 67 high this spans pixels 28 to 58, enough for the 30 that were measured.
    message.setBottom(row.bottom() - kTop);
    painter->setPen(palette.color(QPalette::Text));
    // The mask drops the vertical centring, so the text begins at the top of its area, and keeps
    // AlignAbsolute, which is one of the horizontal flags.
    QTextOption messageOption = wrapping(start & Qt::AlignHorizontal_Mask);
    messageOption.setTextDirection(Qt::LeftToRight);
    painter->drawText(QRectF(message), index.data(Qt::DisplayRole).toString(), messageOption);

    // The last row is the newest and goes without a divider. The line takes the row's bottom
    // pixel, the one sizeHint adds at the end.
    if (index.row() < index.model()->rowCount() - 1) {
        painter->setPen(QPen(palette.color(QPalette::Mid), 1));
        painter->drawLine(row.left() + kSide, row.bottom(), row.right() - kSide, row.bottom());
    }
    painter->restore();
}

} // namespace zelno

#include "moc_log_row_delegate.cpp"
