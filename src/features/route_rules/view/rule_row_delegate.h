#pragma once

#include <QStyledItemDelegate>

namespace zelno {

// Paints one rule: the drag handle, the outbound over the name, the on/off switch at the end and below them the
// chips of the fields the rule sets.
class RuleRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int handleWidth = 48;
    static constexpr int switchWidth = 68;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The parts of a row that act on a click.
    static QRect handleRect(const QRect& row);
    static QRect switchRect(const QRect& row);
};

} // namespace zelno
