/*
 * Keeps a list pinned to its bottom edge. Whether the view stood at the bottom is noted before
 * rows are inserted and acted on afterwards, while updateGeometries pads a list too short to fill
 * the view.
 */
#include "features/log/view/log_list_view.h"

#include <QScrollBar>

namespace zelno {

LogListView::LogListView(QWidget* parent)
    : QListView(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setFrameShape(QFrame::NoFrame);
    // Fires for scrolling by hand and by code alike: moving up stops the following, and reaching
    // the bottom starts it again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_followNewest = isAtBottom(); });
}

void LogListView::setModel(QAbstractItemModel* model) {
    // The base class connects its own slots first, so it has handled the new rows by the time the
    // slot below scrolls.
    QListView::setModel(model);
    // Asked before the insertion, because new rows raise the scroll bar's maximum and the old
    // position would no longer count as the bottom.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { m_followNewest = isAtBottom(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followNewest)
            scrollToBottom();
    });
}

bool LogListView::isAtBottom() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void LogListView::updateGeometries() {
    QListView::updateGeometries();
    // Free space goes above the rows, so a short list sits at the bottom.
    const int rowsHeight = contentsSize().height();
    // The viewport is already shorter by the current margin, so that is added back: 300 high with
    // a margin of 100 and rows of 120 gives 280. The next pass sees 120 + 280 - 120 and gets 280
    // again.
    const int free = std::max(0, viewport()->height() + viewportMargins().top() - rowsHeight);
    // New margins resize the viewport and lead back here; the comparison ends that loop once the
    // margin is right.
    if (viewportMargins().top() != free)
        setViewportMargins(0, free, 0, 0);
}

} // namespace zelno

#include "moc_log_list_view.cpp"
