/*
 * Turns mouse, wheel and key input on the rule rows into signals and leaves the rules themselves
 * to whoever receives them. A left press sets either `m_dragRow` or `m_pressRow`, and the release
 * reads them to tell a drop from a click. A timer started by the press takes `m_pressRow` away
 * when the button is held long enough. Chip offsets live in the row delegate, and wheel, buttons
 * and keys change them through `setChipOffset`, directly or by the one shared animation.
 */
#include "features/route_rules/view/rule_list_view.h"

#include "features/route_rules/model/rule_list_model.h"
#include "features/route_rules/view/rule_row_delegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace zelno {

RuleListView::RuleListView(QWidget* parent)
    : QListView(parent) {
    // `rowDelegate` casts the item delegate without a check, so a delegate of another type must
    // not be set on this view.
    setItemDelegate(new RuleRowDelegate(this));
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The vertical scroll bar then counts pixels, which `mouseMoveEvent` relies on when it scrolls
    // by 16 near an edge.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // Rows follow the list's width; their chips scroll instead.
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room below the last rule, so the floating button never hides it.
    setViewportMargins(0, 0, 0, 88);
    m_chipScroll = new QVariantAnimation(this);
    m_chipScroll->setDuration(500);
    m_chipScroll->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_chipScroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& offset) { setChipOffset(m_chipScrollRow, offset.toInt()); });
    // When the timer fires it clears `m_pressRow` before the signal, so the release that follows a
    // long press matches no row and doesn't open the rule as well.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(500);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        const int row = m_pressRow;
        m_pressRow = -1;
        if (row >= 0)
            emit deleteRequested(row);
    });
}

RuleRowDelegate* RuleListView::rowDelegate() const {
    return static_cast<RuleRowDelegate*>(itemDelegate());
}

int RuleListView::chipOffset(int row) const {
    return rowDelegate()->chipOffset(row);
}

// The row is checked because an animation tick may come for a row that no longer exists, or for
// -1. The offset is clamped to the strip's present extent, so callers may pass values beyond
// either end.
void RuleListView::setChipOffset(int row, int offset) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(row, 0);
    const QRect rect = visualRect(index);
    rowDelegate()->setChipOffset(row, rowDelegate()->chipScroll(index, rect, font()).clamped(offset));
    viewport()->update(rect);
}

void RuleListView::resetChipOffsets() {
    // Stopped before the offsets are cleared, or the next tick would store an offset again.
    m_chipScroll->stop();
    m_chipScrollRow = -1;
    rowDelegate()->clearChipOffsets();
    viewport()->update();
}

void RuleListView::scrollChips(int row, bool towardsEnd) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(row, 0);
    const ChipStripScroll scroll = rowDelegate()->chipScroll(index, visualRect(index), font());
    // A second press while the strip moves goes on from where the first one was going.
    const int from = m_chipScroll->state() == QAbstractAnimation::Running && m_chipScrollRow == row
                         ? m_chipScroll->endValue().toInt()
                         : chipOffset(row);
    // The target is reckoned from `from`, but the movement starts at the offset on screen. If a
    // strip is at 40 on its way to 120, a second press asks for the step after 120 and glides
    // there from 40 without a jump.
    const int to = towardsEnd ? scroll.towardsEnd(from) : scroll.towardsStart(from);
    m_chipScroll->stop();
    if (to == chipOffset(row))
        return;
    m_chipScrollRow = row;
    m_chipScroll->setStartValue(chipOffset(row));
    m_chipScroll->setEndValue(to);
    m_chipScroll->start();
}

// Returns a gap between rows, from 0 to the row count. Over row 2 the upper half gives 2 and the
// lower half 3; in a list of four rows, the empty space below them gives 4.
int RuleListView::dropPlace(const QPoint& position) const {
    const QModelIndex over = indexAt(position);
    if (!over.isValid())
        return position.y() < 0 ? 0 : model()->rowCount();
    const QRect rect = visualRect(over);
    return position.y() < rect.center().y() ? over.row() : over.row() + 1;
}

void RuleListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Forgotten first, so a press that starts no click can't be matched with an earlier row on
    // release.
    m_pressRow = -1;
    if (index.isValid() && event->button() == Qt::LeftButton) {
        const QRect rect = visualRect(index);
        // The base class isn't called for a left press on a row, so the current row, which the
        // keys act on, is set here.
        setCurrentIndex(index);
        const QPoint point = event->position().toPoint();
        const ChipStripScroll scroll = rowDelegate()->chipScroll(index, rect, font());
        const int offset = chipOffset(index.row());
        // A button counts as hit just while it is shown. At the start of a strip, a press in the
        // place of the hidden start button goes on as a press on the row.
        const bool onStart = RuleRowDelegate::startButtonRect(rect).contains(point) && scroll.showsStartButton(offset);
        const bool onEnd = RuleRowDelegate::endButtonRect(rect).contains(point) && scroll.showsEndButton(offset);
        if (onStart || onEnd) {
            scrollChips(index.row(), onEnd);
            return;
        }
        if (RuleRowDelegate::handleRect(rect).contains(event->position().toPoint())) {
            m_dragRow = index.row();
            // The place starts at the row itself, so letting go of the handle without moving asks
            // for no move.
            m_dropPlace = index.row();
            viewport()->setCursor(Qt::ClosedHandCursor);
            return;
        }
        m_pressRow = index.row();
        m_longPress.start();
        return;
    }
    QListView::mousePressEvent(event);
}

void RuleListView::mouseMoveEvent(QMouseEvent* event) {
    // With mouse tracking on, moves also arrive while no button is held; those belong to the base
    // class.
    if (m_dragRow < 0) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    m_dropPlace = dropPlace(position);
    if (position.y() < 16)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 16);
    else if (position.y() > viewport()->height() - 16)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 16);
    viewport()->update();
}

void RuleListView::mouseReleaseEvent(QMouseEvent* event) {
    m_longPress.stop();
    if (m_dragRow >= 0) {
        const int from = m_dragRow;
        const int to = m_dropPlace;
        // The drag state is cleared before the signal, so a slot that changes the model already
        // finds the view at rest.
        m_dragRow = -1;
        m_dropPlace = -1;
        viewport()->unsetCursor();
        viewport()->update();
        // The gaps on both sides of the row leave it where it is: for row 2 these are 2 and 3.
        // Dropping row 1 in gap 4 puts it at index 3 once it has been removed.
        if (to != from && to != from + 1)
            emit moveRequested(from, to);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click needs press and release on the same row; the release point alone decides between the
    // switch and opening.
    if (index.isValid() && index.row() == m_pressRow && event->button() == Qt::LeftButton) {
        if (RuleRowDelegate::switchRect(visualRect(index)).contains(event->position().toPoint()))
            emit toggleRequested(index.row(), !index.data(RuleListModel::EnabledRole).toBool());
        else
            emit openRequested(index.row());
    }
    m_pressRow = -1;
    QListView::mouseReleaseEvent(event);
}

void RuleListView::moveCurrent(int by) {
    const int row = currentIndex().row();
    const int target = row + by;
    if (row < 0 || target < 0 || target >= model()->rowCount())
        return;
    // Going down must pass the gap below the neighbour. From row 2, down sends (2, 4) and up sends
    // (2, 1); a plain 3 for down would mean the row's own lower gap.
    emit moveRequested(row, by > 0 ? target + 1 : target);
}

void RuleListView::keyPressEvent(QKeyEvent* event) {
    const int row = currentIndex().row();
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Up) {
            moveCurrent(-1);
            return;
        }
        if (event->key() == Qt::Key_Down) {
            moveCurrent(1);
            return;
        }
    }
    if (row >= 0) {
        switch (event->key()) {
        case Qt::Key_Space:
            emit toggleRequested(row, !currentIndex().data(RuleListModel::EnabledRole).toBool());
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit openRequested(row);
            return;
        case Qt::Key_Delete:
            emit deleteRequested(row);
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (event->modifiers() == Qt::NoModifier) {
                scrollChips(row, event->key() == Qt::Key_Right);
                return;
            }
            break;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void RuleListView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu key has no row under a pointer, so it takes the current one.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (index.isValid())
        emit menuRequested(index.row(), event->globalPos());
}

void RuleListView::wheelEvent(QWheelEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const QPoint angle = event->angleDelta();
    // A horizontal wheel, or Shift with the vertical one, over a strip of chips scrolls them; the rest scrolls rules.
    const int sideways = angle.x() != 0 ? angle.x() : (event->modifiers() & Qt::ShiftModifier) ? angle.y() : 0;
    if (index.isValid() && sideways != 0 && RuleRowDelegate::chipStripRect(visualRect(index)).contains(point)) {
        const QPoint pixels = event->pixelDelta();
        // Pixel deltas are used as they are, otherwise half the angle: a wheel notch of 120 moves
        // the chips by 60. The step is subtracted below, so a positive delta goes towards the
        // start.
        const int step = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y()) : sideways / 2;
        // A strip that fits its row has nothing to scroll and lets the event through to the list.
        if (rowDelegate()->chipScroll(index, visualRect(index), font()).maximum() > 0) {
            m_chipScroll->stop();
            setChipOffset(index.row(), chipOffset(index.row()) - step);
            event->accept();
            return;
        }
    }
    QListView::wheelEvent(event);
}

void RuleListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (m_dragRow < 0 || m_dropPlace < 0)
        return;
    const int rows = model()->rowCount();
    // The line lies on the top edge of the row after the gap. The last gap has no such row, so the
    // bottom of the last row is used.
    const int y = m_dropPlace < rows ? visualRect(model()->index(m_dropPlace, 0)).top()
                                     : visualRect(model()->index(rows - 1, 0)).bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

} // namespace zelno

#include "moc_rule_list_view.cpp"
