#include "features/profile/view/profile_tile_delegate.h"

#include "core/localization/translations.h"
#include "features/profile/model/profiles_list_model.h"
#include "features/profile/model/subscription_line.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace zelno {

namespace {

constexpr int kCardRadius = 16;
constexpr int kMinimumHeight = 48;
constexpr int kUsageBarHeight = 6;
constexpr int kPaddingTop = 10;
constexpr int kPaddingBottom = 10;
constexpr int kPaddingStart = 12;
constexpr int kPaddingEnd = 16;
const QColor& kErrorColour = FixedColours::error;

QFont nameFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont lineFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(12);
    return font;
}

// The name in at most two lines, the second elided.
QStringList nameLines(const QString& name, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(name) <= width)
        return {name};
    QTextLayout layout(name, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    const int taken = std::max(first.textLength(), 1);
    return {name.left(taken).trimmed(), metrics.elidedText(name.mid(taken).trimmed(), Qt::ElideRight, width)};
}

bool hasSubscriptionLine(const ProfileEntity& profile) {
    return profile.remote() && profile.remote()->subInfo;
}

int bodyWidth(int rowWidth) {
    return std::max(rowWidth - ProfileTileDelegate::actionWidth - 1 - kPaddingStart - kPaddingEnd, 40);
}

} // namespace

ProfileTileDelegate::ProfileTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void ProfileTileDelegate::setTranslations(std::shared_ptr<const Translations> translations) {
    m_translations = std::move(translations);
}

const ProfileEntity& ProfileTileDelegate::profileOf(const QModelIndex& index) const {
    return static_cast<const ProfilesListModel*>(index.model())->profileAt(index.row());
}

QSize ProfileTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ProfileEntity& profile = profileOf(index);
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    const QFont name = nameFont(option.font);
    const int lines = static_cast<int>(nameLines(profile.name(), name, bodyWidth(width)).size());
    int height = kPaddingTop + lines * QFontMetrics(name).lineSpacing() + kPaddingBottom;
    if (hasSubscriptionLine(profile))
        height += 4 + kUsageBarHeight + 4 + QFontMetrics(lineFont(option.font)).lineSpacing() + 4;
    height = std::max(height, kMinimumHeight) + gap;
    if (index.row() == index.model()->rowCount() - 1)
        height += m_trailingRoom;
    return {width, height};
}

QRect ProfileTileDelegate::cardRect(const QRect& row, const QModelIndex& index) const {
    const bool last = index.row() == index.model()->rowCount() - 1;
    return row.adjusted(0, 0, 0, -(gap + (last ? m_trailingRoom : 0)));
}

QRect ProfileTileDelegate::actionRect(const QRect& card, Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft ? QRect(card.right() - actionWidth + 1, card.top(), actionWidth, card.height())
                                        : QRect(card.left(), card.top(), actionWidth, card.height());
}

QPixmap ProfileTileDelegate::menuIcon(const QColor& colour, qreal devicePixelRatio) const {
    if (m_menuIcon.isNull() || m_menuIconColour != colour || m_menuIcon.devicePixelRatio() != devicePixelRatio) {
        m_menuIcon = Icons::pixmap(Icon::moreVert, 22, colour, devicePixelRatio);
        m_menuIconColour = colour;
    }
    return m_menuIcon;
}

void ProfileTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ProfileEntity& profile = profileOf(index);
    // The app's palette, not the item's: the list's stylesheet (a transparent background) blanks the item's Base.
    const QPalette palette = QApplication::palette();
    const Qt::LayoutDirection direction = option.direction;
    const QRect card = cardRect(option.rect, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    if (!profile.active())
        painter->fillPath(shape.translated(0, 1), FixedColours::cardShadow);
    QColor face = palette.color(QPalette::Midlight);
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = palette.color(QPalette::Highlight);
        hover.setAlphaF(0.08);
        painter->fillPath(shape, face);
        face = hover;
    }
    painter->fillPath(shape, face);
    const QColor outline = palette.color(QPalette::Mid);
    if (profile.active())
        painter->strokePath(shape, QPen(outline, 1));
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->property("focusVisible").toBool())
        painter->strokePath(shape, QPen(palette.color(QPalette::Highlight), 2));

    const QRect action = actionRect(card, direction);
    const QPixmap icon = menuIcon(palette.color(QPalette::Highlight), painter->device()->devicePixelRatioF());
    const QSizeF iconSize = icon.deviceIndependentSize();
    painter->drawPixmap(
        QPointF(action.center().x() + 1 - iconSize.width() / 2, action.center().y() + 1 - iconSize.height() / 2), icon);
    if (profile.active()) {
        const qreal x = direction == Qt::RightToLeft ? action.left() - 0.5 : action.right() + 1.5;
        painter->setPen(QPen(outline, 1));
        painter->drawLine(QPointF(x, card.top()), QPointF(x, card.bottom() + 1));
    }

    QRect body =
        card.adjusted(direction == Qt::RightToLeft ? kPaddingEnd : actionWidth + 1 + kPaddingStart, kPaddingTop,
                      -(direction == Qt::RightToLeft ? actionWidth + 1 + kPaddingStart : kPaddingEnd), -kPaddingBottom);
    const QFont name = nameFont(option.font);
    const int lineSpacing = QFontMetrics(name).lineSpacing();
    painter->setFont(name);
    painter->setPen(palette.color(QPalette::Text));
    const Qt::Alignment start = Qt::AlignVCenter | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const QStringList lines = nameLines(profile.name(), name, body.width());
    const int nameHeight = static_cast<int>(lines.size()) * lineSpacing;
    const bool withLine = hasSubscriptionLine(profile) && m_translations;
    int y = withLine ? body.top() : card.center().y() - nameHeight / 2;
    for (const QString& line : lines) {
        painter->drawText(QRect(body.left(), y, body.width(), lineSpacing), start, line);
        y += lineSpacing;
    }
    if (withLine) {
        const SubscriptionInfo& info = *profile.remote()->subInfo;
        y += 4;
        const QRectF track(body.left(), y, body.width(), kUsageBarHeight);
        QColor trackColour = palette.color(QPalette::Highlight);
        trackColour.setAlphaF(0.2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(trackColour);
        painter->drawRoundedRect(track, kUsageBarHeight / 2.0, kUsageBarHeight / 2.0);
        const double used = std::clamp(info.ratio(), 0.0, 1.0);
        if (used > 0) {
            QRectF filled = track;
            filled.setWidth(std::max(track.width() * used, double(kUsageBarHeight)));
            if (direction == Qt::RightToLeft)
                filled.moveRight(track.right());
            painter->setBrush(palette.color(QPalette::Highlight));
            painter->drawRoundedRect(filled, kUsageBarHeight / 2.0, kUsageBarHeight / 2.0);
        }
        y += kUsageBarHeight + 4;
        const SubscriptionLine texts = subscriptionLineOf(info, *m_translations);
        const QFont small = lineFont(option.font);
        painter->setFont(small);
        const QRect row(body.left(), y, body.width(), QFontMetrics(small).lineSpacing());
        QColor secondary = palette.color(QPalette::Text);
        secondary.setAlphaF(0.7);
        painter->setPen(secondary);
        // The traffic reads left to right in every language.
        painter->drawText(row, Qt::AlignVCenter | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                          texts.traffic);
        painter->setPen(texts.remainingIsFailure ? kErrorColour : secondary);
        painter->drawText(row, Qt::AlignVCenter | (direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight),
                          texts.remaining);
    }
    painter->restore();
}

bool ProfileTileDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = mouse->position().toPoint();
    const QRect card = cardRect(option.rect, index);
    if (mouse->button() != Qt::LeftButton || !card.contains(position))
        return false;
    const QRect action = actionRect(card, option.direction);
    if (action.contains(position)) {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const QPoint anchor(action.left(), action.top() + std::min(action.height(), kMinimumHeight));
        emit menuRequested(index, view ? view->viewport()->mapToGlobal(anchor) : anchor);
    } else {
        emit tapped(index);
    }
    return true;
}

} // namespace zelno
