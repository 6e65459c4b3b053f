#include "features/route_rules/view/rule_list_view.h"

#include "features/route_rules/model/rule_list_model.h"
#include "features/route_rules/view/rule_row_delegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace zelno {

RuleListView::RuleListView(QWidget* parent)
    : QListView(parent) {
    setItemDelegate(new RuleRowDelegate(this));
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // Room below the last rule, so the floating button never hides it.
    setViewportMargins(0, 0, 0, 88);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(500);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        const int row = m_pressRow;
        m_pressRow = -1;
        if (row >= 0)
            emit deleteRequested(row);
    });
}

int RuleListView::dropPlace(const QPoint& position) const {
    const QModelIndex over = indexAt(position);
    if (!over.isValid())
        return position.y() < 0 ? 0 : model()->rowCount();
    const QRect rect = visualRect(over);
    return position.y() < rect.center().y() ? over.row() : over.row() + 1;
}

void RuleListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressRow = -1;
    if (index.isValid() && event->button() == Qt::LeftButton) {
        const QRect rect = visualRect(index);
        setCurrentIndex(index);
        if (RuleRowDelegate::handleRect(rect).contains(event->position().toPoint())) {
            m_dragRow = index.row();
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
        m_dragRow = -1;
        m_dropPlace = -1;
        viewport()->unsetCursor();
        viewport()->update();
        if (to != from && to != from + 1)
            emit moveRequested(from, to);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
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
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void RuleListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (index.isValid())
        emit menuRequested(index.row(), event->globalPos());
}

void RuleListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (m_dragRow < 0 || m_dropPlace < 0)
        return;
    const int rows = model()->rowCount();
    const int y = m_dropPlace < rows ? visualRect(model()->index(m_dropPlace, 0)).top()
                                     : visualRect(model()->index(rows - 1, 0)).bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

} // namespace zelno
