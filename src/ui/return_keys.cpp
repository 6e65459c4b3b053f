#include "ui/return_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace zelno {

namespace {

bool isReturn(const QKeyEvent* key) {
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    return returnKey && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool ReturnKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // Only the focused button: an ignored key travels on to the parents, which are not pressed by it.
    if (!button || button != QApplication::focusWidget() || !button->isEnabled())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isReturn(key))
        return false;
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(button, &space);
    return true;
}

} // namespace zelno

#include "moc_return_keys.cpp"
