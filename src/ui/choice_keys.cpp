/*
 * Moves the checked choice and the focus together on the arrow keys, and clicks the focused button
 * on Return or Enter. One filter object, a child of the group, serves the buttons that are in the
 * group when install() runs; a button added later is not watched. Other keys, Space among them, go
 * on to the button itself.
 */
#include "ui/choice_keys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>

namespace zelno {

ChoiceKeys::ChoiceKeys(QButtonGroup* group)
    : QObject(group)
    , m_group(group) {}

void ChoiceKeys::install(QButtonGroup* group) {
    auto* keys = new ChoiceKeys(group);
    for (QAbstractButton* button : group->buttons())
        button->installEventFilter(keys);
}

bool ChoiceKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const QList<QAbstractButton*> buttons = m_group->buttons();
    const qsizetype at = buttons.indexOf(button);
    if (!button || at < 0)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool rightToLeft = button->layoutDirection() == Qt::RightToLeft;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Left:
        // In a right-to-left layout the next choice lies to the left, so Left steps forward there.
        step = rightToLeft ? 1 : -1;
        break;
    case Qt::Key_Right:
        step = rightToLeft ? -1 : 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        button->click();
        return true;
    default:
        return false;
    }
    const qsizetype next = at + step;
    // The key is consumed at either end too, so the button does not act on it: with three buttons,
    // Down at index 2 gives 3 and nothing moves.
    if (next < 0 || next >= buttons.size())
        return true;
    QAbstractButton* target = buttons[next];
    // setChecked() does not emit clicked(), so passing over a choice does not commit it.
    target->setChecked(true);
    target->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace zelno

#include "moc_choice_keys.cpp"
