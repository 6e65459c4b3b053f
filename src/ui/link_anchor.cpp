#include "ui/link_anchor.h"

#include <QKeyEvent>

namespace zelno {

namespace {

// Tab is left out: the press moves the focus on, and the release of the Tab that brought the focus here arrives here.
bool opensLink(int key) {
    return key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return;
}

} // namespace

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
    m_pressedKey.reset();
    emit focusChanged();
}

void LinkAnchor::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && opensLink(event->key())) {
        m_pressedKey = event->key();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LinkAnchor::keyReleaseEvent(QKeyEvent* event) {
    // Only a key pressed here counts, so a press that ended elsewhere does not open the link.
    if (!event->isAutoRepeat() && opensLink(event->key()) && m_pressedKey == event->key()) {
        m_pressedKey.reset();
        emit activated(m_key);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace zelno

#include "moc_link_anchor.cpp"
