#pragma once

#include "features/profile/view/profile_card.h"

#include <QStyledItemDelegate>
#include <memory>

namespace zelno {

class ProfileEntity;
class Translations;

// Paints each row of a ProfilesListModel as a profile card in the list's look, with the menu button at its leading
// edge. Reports a tap on the card or on its menu button; rows are separated by gaps of 12.
class ProfileTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 12;
    static constexpr int actionWidth = ProfileCard::actionWidth;

    explicit ProfileTileDelegate(QObject* parent = nullptr);

    void setTranslations(std::shared_ptr<const Translations> translations);
    // Room left below the last tile, so a floating button does not cover it.
    void setTrailingRoom(int room) { m_trailingRoom = room; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card inside the row's rectangle, and the menu button inside the card.
    QRect cardRect(const QRect& row, const QModelIndex& index) const;
    static QRect actionRect(const QRect& card, Qt::LayoutDirection direction);

signals:
    void tapped(const QModelIndex& index);
    void menuRequested(const QModelIndex& index, const QPoint& globalPosition);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    const ProfileEntity& profileOf(const QModelIndex& index) const;
    ProfileCard cardOf(const QStyleOptionViewItem& option, const QModelIndex& index, bool withTexts) const;

    std::shared_ptr<const Translations> m_translations;
    int m_trailingRoom = 0;
};

} // namespace zelno
