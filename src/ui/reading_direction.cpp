#include "ui/reading_direction.h"

#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QStyle>

namespace zelno {

namespace {

// The alignment the label was given, and the one it shows for its direction: a label whose alignment is still the
// one shown keeps the one it was given; one set anew since is taken as given.
const char* const givenAlignment = "givenAlignment";
const char* const shownAlignment = "shownAlignment";
const char* const fillsFromRight = "fillsFromRight";

} // namespace

void ReadingDirection::align(QLabel* label) {
    const Qt::Alignment current = label->alignment();
    const QVariant shown = label->property(shownAlignment);
    const Qt::Alignment given = shown.isValid() && Qt::Alignment(shown.toInt()) == current
                                    ? Qt::Alignment(label->property(givenAlignment).toInt())
                                    : current;
    if (given.testFlag(Qt::AlignAbsolute) || !(given & (Qt::AlignLeft | Qt::AlignRight)))
        return;
    const Qt::Alignment visual = QStyle::visualAlignment(label->layoutDirection(), given) | Qt::AlignAbsolute;
    label->setProperty(givenAlignment, int(given));
    label->setProperty(shownAlignment, int(visual));
    label->setAlignment(visual);
}

void ReadingDirection::mark(QSlider* slider) {
    const bool fromRight = slider->orientation() == Qt::Horizontal &&
                           slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft);
    if (slider->property(fillsFromRight).toBool() == fromRight)
        return;
    slider->setProperty(fillsFromRight, fromRight);
    // The style sheet reads the property when it polishes the slider: one polished already is polished again.
    if (slider->testAttribute(Qt::WA_WState_Polished)) {
        slider->style()->unpolish(slider);
        slider->style()->polish(slider);
        slider->update();
    }
}

bool ReadingDirection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Polish && event->type() != QEvent::LayoutDirectionChange)
        return false;
    if (auto* label = qobject_cast<QLabel*>(watched))
        align(label);
    else if (auto* slider = qobject_cast<QSlider*>(watched))
        mark(slider);
    return false;
}

} // namespace zelno

#include "moc_reading_direction.cpp"
