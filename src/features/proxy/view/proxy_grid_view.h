#pragma once

#include <QListView>

namespace zelno {

// A list laid out as a grid of equal cells 72 high, as many columns as whole 268-pixel widths fit (at least one),
// with room below the last row so the floating button covers no tile.
class ProxyGridView final : public QListView {
    Q_OBJECT

public:
    static constexpr int kBottomSpace = 86;

    explicit ProxyGridView(QWidget* parent = nullptr);

    int columnCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void fitCells();
};

} // namespace zelno
