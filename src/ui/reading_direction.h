#pragma once

#include <QObject>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace zelno {

// Keeps labels, fields, sliders and push buttons to the reading direction of their layout. Qt places the text of a
// label or a line edit by the direction of the text itself: a Latin value ("WARN", a link, a port, a profile's name)
// in a right-to-left page stood at the far left, away from its title at the right, and a right-to-left name in a
// left-to-right page at the far right. A horizontal
// slider of a right-to-left page runs from the right, but the style sheet fills its groove from the left. A push button
// wider than its icon and text drew the text at its far left in a right-to-left page, away from the icon. Installed on
// the application, it sets each label's and field's alignment by its layout direction, marks each slider that runs from
// the right (property `fillsFromRight`, which the theme fills by) and each right-to-left push button of a right-to-left
// application (property `rightToLeft`, which the theme lays out by), when the widget is first shown and when its
// direction changes. An alignment set as absolute, or centred, is left as it is.
class ReadingDirection final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static void align(QLabel* label);
    static void align(QLineEdit* field);
    static void mark(QSlider* slider);
    static void mark(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zelno
