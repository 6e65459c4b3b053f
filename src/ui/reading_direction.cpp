#include "ui/reading_direction.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

namespace zelno {

namespace {

// The alignment a label or field was given, and the one it shows for its direction: one whose alignment is still the
// one shown keeps the one it was given; one set anew since is taken as given.
const char* const givenAlignment = "givenAlignment";
const char* const shownAlignment = "shownAlignment";
const char* const fillsFromRight = "fillsFromRight";
const char* const rightToLeftButton = "rightToLeft";

// Sets a property the style sheet selects by; a widget polished already is polished again to read it.
void setStyleProperty(QWidget* widget, const char* name, bool value) {
    if (widget->property(name).toBool() == value)
        return;
    widget->setProperty(name, value);
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

template <typename Widget> void alignByDirection(Widget* widget) {
    const Qt::Alignment current = widget->alignment();
    const QVariant shown = widget->property(shownAlignment);
    const Qt::Alignment given = shown.isValid() && Qt::Alignment(shown.toInt()) == current
                                    ? Qt::Alignment(widget->property(givenAlignment).toInt())
                                    : current;
    if (given.testFlag(Qt::AlignAbsolute) || !(given & (Qt::AlignLeft | Qt::AlignRight)))
        return;
    const Qt::Alignment visual = QStyle::visualAlignment(widget->layoutDirection(), given) | Qt::AlignAbsolute;
    widget->setProperty(givenAlignment, int(given));
    widget->setProperty(shownAlignment, int(visual));
    widget->setAlignment(visual);
}

} // namespace

void ReadingDirection::align(QLabel* label) {
    alignByDirection(label);
}

void ReadingDirection::align(QLineEdit* field) {
    alignByDirection(field);
}

void ReadingDirection::mark(QSlider* slider) {
    setStyleProperty(slider, fillsFromRight,
                     slider->orientation() == Qt::Horizontal &&
                         slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft));
}

void ReadingDirection::mark(QPushButton* button) {
    // The style draws the text of a right-to-left button at a side it worked out, which the painter, in the
    // application's direction, turns back to the left; the style sheet's own layout of icon and text does not.
    setStyleProperty(button, rightToLeftButton,
                     button->layoutDirection() == Qt::RightToLeft &&
                         QGuiApplication::layoutDirection() == Qt::RightToLeft);
}

bool ReadingDirection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Polish && event->type() != QEvent::LayoutDirectionChange)
        return false;
    if (auto* label = qobject_cast<QLabel*>(watched))
        align(label);
    else if (auto* field = qobject_cast<QLineEdit*>(watched))
        align(field);
    else if (auto* slider = qobject_cast<QSlider*>(watched))
        mark(slider);
    else if (auto* button = qobject_cast<QPushButton*>(watched))
        mark(button);
    return false;
}

} // namespace zelno

#include "moc_reading_direction.cpp"
