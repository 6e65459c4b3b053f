#pragma once

#include <QPointer>
#include <QWidget>

namespace zelno {

// A modal layer over the whole window content: a dimming barrier and one panel, a dialog card centred or a sheet
// along the bottom. Escape, a click on the barrier and (for a sheet) dragging it down dismiss it. Keyboard focus
// stays inside the panel while it is open. Opened with show(); nothing waits in a nested event loop.
class ModalOverlay final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { dialog, sheet };

    // Takes `panel`; covers `host` and follows its size.
    ModalOverlay(QWidget* host, QWidget* panel, Kind kind);

    QWidget* panel() const { return m_panel; }
    Kind kind() const { return m_kind; }
    // Closes without a value, as Escape and the barrier do.
    void dismiss();
    // Closes after the panel finished with a value.
    void finish();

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
    void close(bool dismissed);

    QWidget* m_panel;
    Kind m_kind;
    bool m_closing = false;
    int m_dragStart = -1;
    QPointer<QWidget> m_previousFocus;
};

// Dismisses the sheet or dialog `widget` is shown in; false when it is in none.
bool closeEnclosingOverlay(QWidget* widget);

} // namespace zelno
