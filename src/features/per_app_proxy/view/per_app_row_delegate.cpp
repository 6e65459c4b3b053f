/*
 * Draws a list row by hand over the background that the widget style paints. The background comes
 * from a copy of the option stripped of text, icon and check box. The row's parts are then laid
 * out in left-to-right coordinates, and each rectangle is mirrored just before it is drawn. The
 * icon decides where the text starts and the check box where it ends, so both are settled before a
 * text is shortened to fit.
 */
#include "features/per_app_proxy/view/per_app_row_delegate.h"

#include "features/per_app_proxy/model/per_app_list_model.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/scaled_font.h"
#include "ui/theme/theme_spec.h"

#include <QApplication>
#include <QPainter>

namespace zelno {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 36;
constexpr int kCheckSize = 20;
constexpr int kDotSize = 6;
constexpr int kDotGap = 6;

} // namespace

PerAppRowDelegate::PerAppRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// A name without an icon is cached too, as a null icon, so later repaints do not look it up again.
// Callers must test the result for null.
QIcon PerAppRowDelegate::iconNamed(const QString& name) const {
    const auto found = m_icons.constFind(name);
    if (found != m_icons.constEnd())
        return *found;
    const QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    m_icons.insert(name, icon);
    return icon;
}

QSize PerAppRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

void PerAppRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // initStyleOption has just filled these from the model. Left in place, the style could reserve
    // room for them or draw them a second time.
    base.text.clear();
    base.icon = QIcon();
    base.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, widget);

    painter->save();
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect row = option.rect;
    if ((option.state & QStyle::State_HasFocus) && option.widget && showsFocusRing(option.widget))
        paintFocusRing(*painter, row, 4, option.palette.color(QPalette::Text));
    // Reflects a rectangle within the row. In a row from 0 to 399, the icon at 16 to 51 moves to 0
    // + 399 - 51 = 348 and ends at 383, which again leaves 16 pixels to the edge.
    const auto mirrored = [&](QRect rect) {
        return rtl ? QRect(row.left() + row.right() - rect.right(), rect.top(), rect.width(), rect.height()) : rect;
    };

    int textLeft = row.left() + kMargin;
    // An application without an icon gets no picture; its texts start where the picture would.
    const QIcon icon = iconNamed(index.data(PerAppListModel::iconNameRole).toString());
    if (!icon.isNull()) {
        const QRect iconRect(textLeft, row.top() + (row.height() - kIconSize) / 2, kIconSize, kIconSize);
        icon.paint(painter, mirrored(iconRect));
        // QRect::right() is the last pixel inside, hence the + 1: an icon at 16 to 51 puts the
        // text at 68.
        textLeft = iconRect.right() + 1 + kMargin;
    }

    QStyleOptionViewItem check = option;
    check.rect = mirrored(
        QRect(row.right() - kMargin - kCheckSize, row.top() + (row.height() - kCheckSize) / 2, kCheckSize, kCheckSize));
    // Exactly one of the three flags may be set, so those the option brought along go first. An
    // index without a check state converts to Qt::Unchecked.
    check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    switch (index.data(Qt::CheckStateRole).value<Qt::CheckState>()) {
    case Qt::Checked:
        check.state |= QStyle::State_On;
        break;
    case Qt::PartiallyChecked:
        check.state |= QStyle::State_NoChange;
        break;
    case Qt::Unchecked:
        check.state |= QStyle::State_Off;
        break;
    }
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

    const int textRight = row.right() - kMargin - kCheckSize - kMargin;
    const bool dot = index.data(PerAppListModel::forceDeselectedRole).toBool();
    // The dot's 12 pixels are taken off before the title is shortened, so a long name cannot push
    // the dot into the check box.
    const int room = textRight - textLeft - (dot ? kDotGap + kDotSize : 0);
    const QFont titleFont = scaledFont(option.font, 1.05);
    const QFontMetrics titleMetrics(titleFont);
    const QString title = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, room);
    // Measured after shortening, so the dot follows the visible text and not the end of the
    // column.
    const int titleWidth = titleMetrics.horizontalAdvance(title);
    const QFont smallFont = scaledFont(option.font, 0.85);
    const QFontMetrics smallMetrics(smallFont);
    // Centres both lines with a 2 pixel gap. Heights of 20 and 16 in a row of 60 give (60 - 38) /
    // 2 = 11: the title covers 11 to 30 and the package name starts at 30 + 3 = 33.
    const int top = row.top() + (row.height() - titleMetrics.height() - smallMetrics.height() - 2) / 2;

    painter->setFont(titleFont);
    painter->setPen(option.palette.color(QPalette::Text));
    const QRect titleRect(textLeft, top, titleWidth, titleMetrics.height());
    painter->drawText(mirrored(titleRect), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
    if (dot) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(FixedColours::error);
        const QRect dotRect(titleRect.right() + 1 + kDotGap, titleRect.center().y() - kDotSize / 2, kDotSize, kDotSize);
        painter->drawEllipse(mirrored(dotRect));
    }
    painter->setFont(smallFont);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    const QString subtitle = smallMetrics.elidedText(index.data(PerAppListModel::packageNameRole).toString(),
                                                     Qt::ElideRight, textRight - textLeft);
    painter->drawText(mirrored(QRect(textLeft, titleRect.bottom() + 3, textRight - textLeft, smallMetrics.height())),
                      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, subtitle);
    painter->restore();
}

} // namespace zelno

#include "moc_per_app_row_delegate.cpp"
