#pragma once

#include <QListView>
#include <QTimer>

class QVariantAnimation;

namespace zelno {

class RuleRowDelegate;

// The routing page's rule list. Each row is painted by RuleRowDelegate: its handle drags the row to a new place
// (a line shows where it will land), its switch turns the rule on and off, and the rest of the row opens the rule.
// A long press asks to delete the rule, a secondary click opens its menu. A row's chips scroll sideways under a
// horizontal wheel (or Shift and the wheel) and by the buttons at the strip's ends.
// Keys: Ctrl+Up and Ctrl+Down move the current rule, Space switches it, Enter opens it, Delete asks to delete it,
// Left and Right scroll its chips.
class RuleListView final : public QListView {
    Q_OBJECT

public:
    explicit RuleListView(QWidget* parent = nullptr);

    // How far the chips of `row` are scrolled.
    int chipOffset(int row) const;
    // Every strip back at its start, as after a change of the rules.
    void resetChipOffsets();
    // Scrolls the chips of `row` one step towards their end (`towardsEnd`) or their start, animated.
    void scrollChips(int row, bool towardsEnd);

signals:
    // `to` counts positions before the removal, as the rule list takes it.
    void moveRequested(int from, int to);
    void toggleRequested(int row, bool enabled);
    void openRequested(int row);
    // A long press or Delete.
    void deleteRequested(int row);
    // A secondary click on a row, at `globalPosition`.
    void menuRequested(int row, const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The place a drop at `position` lands at, counted before the removal.
    int dropPlace(const QPoint& position) const;
    void moveCurrent(int by);
    RuleRowDelegate* rowDelegate() const;
    void setChipOffset(int row, int offset);

    int m_dragRow = -1;
    int m_dropPlace = -1;
    int m_pressRow = -1;
    QTimer m_longPress;
    QVariantAnimation* m_chipScroll;
    int m_chipScrollRow = -1;
};

} // namespace zelno
