/*
 * Draws, measures and hit-tests list rows as profile cards without creating a widget per row.
 * sizeHint() adds the gap and trailing room to the card's height, and cardRect() takes them off
 * again for painting and for the mouse. The menu button is a painted area, so editorEvent() tells
 * it from the rest of the card by position.
 */
#include "features/profile/view/profile_tile_delegate.h"

#include "core/localization/translations.h"
#include "features/profile/model/profiles_list_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace zelno {

ProfileTileDelegate::ProfileTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void ProfileTileDelegate::setTranslations(std::shared_ptr<const Translations> translations) {
    m_translations = std::move(translations);
}

const ProfileEntity& ProfileTileDelegate::profileOf(const QModelIndex& index) const {
    // The cast is unchecked: the view must use a ProfilesListModel directly, not through a proxy.
    return static_cast<const ProfilesListModel*>(index.model())->profileAt(index.row());
}

// Measuring passes `withTexts` as false and so does without translations; painting passes true.
ProfileCard ProfileTileDelegate::cardOf(const QStyleOptionViewItem& option, const QModelIndex& index,
                                        bool withTexts) const {
    ProfileCard card =
        ProfileCard::of(profileOf(index), ProfileCard::Look::list, withTexts ? m_translations.get() : nullptr);
    card.actionGlyph = Icon::moreVert;
    card.direction = option.direction;
    card.font = option.font;
    return card;
}

QSize ProfileTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The 360 stands in while the view has given the row no width yet.
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    // For a card 80 high and a trailing room of 84, a row is 92 high and the last one 176.
    int height = ProfileCardLayout::of(cardOf(option, index, false), QRect(0, 0, width, 0)).height + gap;
    if (index.row() == index.model()->rowCount() - 1)
        height += m_trailingRoom;
    return {width, height};
}

QRect ProfileTileDelegate::cardRect(const QRect& row, const QModelIndex& index) const {
    const bool last = index.row() == index.model()->rowCount() - 1;
    return row.adjusted(0, 0, 0, -(gap + (last ? m_trailingRoom : 0)));
}

QRect ProfileTileDelegate::actionRect(const QRect& card, Qt::LayoutDirection direction) {
    return ProfileCard::actionRect(card, direction);
}

void ProfileTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    ProfileCard card = cardOf(option, index, true);
    // The line waits for the texts; its room is kept.
    if (!m_translations)
        card.line.reset();
    // The app's palette, not the item's: the list's stylesheet (a transparent background) blanks the item's Base.
    card.palette = QApplication::palette();
    // Focus is drawn just when the view also carries a true "focusVisible" property; an unset one
    // counts as false.
    card.hovered = option.state & QStyle::State_MouseOver;
    card.focused =
        (option.state & QStyle::State_HasFocus) && option.widget && option.widget->property("focusVisible").toBool();
    paintProfileCard(*painter, card, cardRect(option.rect, index));
}

bool ProfileTileDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = mouse->position().toPoint();
    const QRect card = cardRect(option.rect, index);
    // Releases in the gap or the trailing room belong to no card and are left to the view.
    if (mouse->button() != Qt::LeftButton || !card.contains(position))
        return false;
    const QRect action = actionRect(card, option.direction);
    if (action.contains(position)) {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // QRect::right() is the last column inside, hence the + 1 for the outer edge. The cap on
        // the height keeps the menu near the top of a tall card.
        const QPoint anchor(option.direction == Qt::RightToLeft ? action.right() + 1 : action.left(),
                            action.top() + std::min(action.height(), ProfileCard::minimumHeight));
        emit menuRequested(index, view ? view->viewport()->mapToGlobal(anchor) : anchor);
    } else {
        emit tapped(index);
    }
    return true;
}

} // namespace zelno

#include "moc_profile_tile_delegate.cpp"
