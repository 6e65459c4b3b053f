/*
 * A zero-size widget that takes keyboard focus and signals focus changes and the release of an
 * activating key, passing along the string it was built with.
 */
#include "features/common/view/link_anchor.h"

#include <QKeyEvent>

namespace zelno {

LinkAnchor::LinkAnchor(QString key, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key)) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(0, 0);
    setAccessibleName(m_key);
}

void LinkAnchor::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit focusChanged();
}

void LinkAnchor::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    emit focusChanged();
}

void LinkAnchor::keyReleaseEvent(QKeyEvent* event) {
    const int key = event->key();
    // A held key produces repeated release events; skipping those makes one hold emit once.
    if (!event->isAutoRepeat() &&
        (key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return || key == Qt::Key_Tab)) {
        emit activated(m_key);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace zelno
