#pragma once

#include "features/route_rules/model/chip_strip_scroll.h"

#include <QHash>
#include <QStyledItemDelegate>

namespace zelno {

// Paints one rule: the drag handle, the outbound over the name, the on/off switch at the end and below them the
// chips of the fields the rule sets, in a strip that scrolls sideways with a button at each end while it can scroll
// that way.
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
    static QRect chipStripRect(const QRect& row);
    static QRect startButtonRect(const QRect& row);
    static QRect endButtonRect(const QRect& row);

    // The chip strip of the rule at `index`, laid out in `row` with the view's `font`.
    ChipStripScroll chipScroll(const QModelIndex& index, const QRect& row, const QFont& font) const;
    // How far each row's strip is scrolled; a row not named is at its start.
    int chipOffset(int row) const { return m_chipOffsets.value(row); }
    void setChipOffset(int row, int offset);
    void clearChipOffsets() { m_chipOffsets.clear(); }

private:
    QHash<int, int> m_chipOffsets;
};

} // namespace zelno
