/*
 * Ties the paste keys to the window's content. Both shortcuts lead to paste(), which looks at the
 * focus when the keys are pressed and, unless a text field has it, starts the paste as a detached
 * task.
 */
#include "features/shortcut/view/shortcut_wrapper.h"

#include "core/utils/detach.h"
#include "features/shortcut/notifier/paste_shortcut.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace zelno {

namespace {

// Where typing goes: such a widget pastes for itself.
bool isTextField(const QWidget* widget) {
    // With no focused widget the pointer is null, each cast fails and the answer is false, so the
    // shortcut pastes.
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // A read-only text view takes no paste of its own, so the shortcut still works while it has
    // the focus.
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

} // namespace

ShortcutWrapper::ShortcutWrapper(QWidget* content, ProviderContainer& scope)
    : QObject(content)
    , m_scope(scope) {
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::ControlModifier, Qt::Key_V), QKeyCombination(Qt::MetaModifier, Qt::Key_V)}) {
        // With Qt's default context the shortcut fires while the window holding the content is
        // active, whichever child has the focus.
        auto* shortcut = new QShortcut(QKeySequence(keys), content);
        connect(shortcut, &QShortcut::activated, this, &ShortcutWrapper::paste);
    }
}

void ShortcutWrapper::paste() {
    if (isTextField(QApplication::focusWidget()))
        return;
    detach(PasteShortcut::paste(&m_scope), QStringLiteral("pasting a link"), m_logger);
}

} // namespace zelno

#include "moc_shortcut_wrapper.cpp"
