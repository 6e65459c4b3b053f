#pragma once

#include <QPushButton>

namespace zelno {

// A page's floating button: filled, 56 high, kept in the bottom corner of its parent on the side where a line of text
// ends (the left one in a right-to-left layout) and above the parent's other children, as the parent is resized.
class FloatingActionButton final : public QPushButton {
    Q_OBJECT

public:
    FloatingActionButton(const QString& objectName, QWidget* parent);

    // Takes the size its text and icon need and goes back to its corner; called after either changes.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace zelno
