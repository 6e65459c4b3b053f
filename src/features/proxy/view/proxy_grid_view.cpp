#include "features/proxy/view/proxy_grid_view.h"

#include "features/proxy/model/proxy_tile_format.h"
#include "features/proxy/view/proxy_tile_delegate.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

namespace zelno {

ProxyGridView::ProxyGridView(QWidget* parent)
    : QListView(parent) {
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    fitCells();
}

int ProxyGridView::columnCount() const {
    return proxyGridColumns(viewport()->width());
}

void ProxyGridView::resizeEvent(QResizeEvent* event) {
    fitCells();
    QListView::resizeEvent(event);
}

void ProxyGridView::fitCells() {
    // The list lays rows out in its largest viewport less a scroll bar it may need, and wraps once a cell would reach
    // the last pixel column of that width; the cells share what is left.
    int layoutWidth = maximumViewportSize().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        layoutWidth -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const QSize cell(std::max(1, (layoutWidth - 1) / columnCount()), ProxyTileDelegate::kTileHeight);
    if (gridSize() != cell)
        setGridSize(cell);
}

void ProxyGridView::updateGeometries() {
    QListView::updateGeometries();
    if (model() && model()->rowCount() > 0)
        verticalScrollBar()->setMaximum(std::max(0, contentsSize().height() + kBottomSpace - viewport()->height()));
}

} // namespace zelno

#include "moc_proxy_grid_view.cpp"
