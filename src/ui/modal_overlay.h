#pragma once

#include <QPointer>
#include <QWidget>

namespace zelno {

// A modal layer over the whole window content: a dimming barrier and one panel, a dialog card centred or a sheet
// along the bottom. Escape, a click on the barrier and (for a sheet) dragging it down dismiss it. Keyboard focus
// stays inside the panel while it is open, and no key reaches the page behind. Opened with show(); nothing waits in a
// nested event loop.
class ModalOverlay final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { dialog, sheet };

    // Takes `panel`; covers `host` and follows its size.
    ModalOverlay(QWidget* host, QWidget* panel, Kind kind);
    ~ModalOverlay() override;

    QWidget* panel() const { return m_panel; }
    Kind kind() const { return m_kind; }
    // Closes without a value, as Escape and the barrier do.
    void dismiss();
    // Closes after the panel finished with a value.
    void finish();
    // Where the keyboard goes when this closes, instead of where it was when this opened: for a widget that was to
    // take the keyboard while this was open.
    void returnFocusTo(QWidget* widget);

    // Makes the sheet as tall as a share of the covered area: it opens at `initial` and a drag (or
    // growSheetBy) moves it between `initial` and `maximum`; dragged below `initial`, it follows and then closes.
    void setSheetExtents(double initial, double maximum);
    // The sheet's height as a share of the covered area; 0 for a sheet sized by its content.
    double sheetExtent() const { return m_extent; }
    // Grows the sheet by `pixels` (shrinks it when negative) within its extents; returns what it could not take.
    int growSheetBy(int pixels);

signals:
    void dismissed();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();
    // Where the keyboard goes when this opens: the first field, the choice made so far, the default button, the first
    // button or the first control, in that order.
    QWidget* initialFocus() const;
    void focusPanel();
    bool isTopmost() const;
    // A widget (or a widget's shortcut) of the page this covers.
    bool isBehind(QObject* object) const;
    // Keeps keys and the focus from reaching the page behind while this is the topmost layer.
    bool guardsKeys(QObject* watched, QEvent* event);
    void close(bool dismissed);
    bool followDrag(QEvent* event);
    int coveredHeight() const;

    QWidget* m_panel;
    Kind m_kind;
    bool m_closing = false;
    double m_initialExtent = 0;
    double m_maximumExtent = 0;
    double m_extent = 0;
    // Global y of the press and the sheet's extent then, while the sheet is being dragged.
    int m_dragStart = -1;
    double m_dragStartExtent = 0;
    QPointer<QWidget> m_previousFocus;
};

// The sheet or dialog `widget` is shown in, if any.
ModalOverlay* enclosingOverlay(QWidget* widget);
// Dismisses the sheet or dialog `widget` is shown in; false when it is in none.
bool closeEnclosingOverlay(QWidget* widget);

} // namespace zelno
