#include "app/shell/arrow_key_navigator.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace zelno {

namespace {

bool keepsItsArrows(QWidget* widget) {
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
           qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
}

bool takesFocus(QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

QWidget* firstFocusable(QWidget* area) {
    for (QWidget* child : area->findChildren<QWidget*>()) {
        if (takesFocus(child))
            return child;
    }
    return nullptr;
}

} // namespace

ArrowKeyNavigator::ArrowKeyNavigator(QWidget* navigation, std::function<QWidget*()> currentPage, bool vertical,
                                     QObject* parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_currentPage(std::move(currentPage))
    , m_vertical(vertical) {}

bool ArrowKeyNavigator::isRelevant(int key) const {
    return m_vertical ? (key == Qt::Key_Up || key == Qt::Key_Down) : (key == Qt::Key_Left || key == Qt::Key_Right);
}

bool ArrowKeyNavigator::forward(int key) const {
    if (m_vertical)
        return key == Qt::Key_Down;
    const bool rightToLeft = m_navigation && m_navigation->layoutDirection() == Qt::RightToLeft;
    return (key == Qt::Key_Right) != rightToLeft;
}

QWidget* ArrowKeyNavigator::areaOf(QWidget* widget) const {
    if (!widget || !m_navigation)
        return nullptr;
    if (m_navigation->isAncestorOf(widget))
        return m_navigation;
    QWidget* page = m_currentPage();
    if (page && (page == widget || page->isAncestorOf(widget)))
        return page;
    return nullptr;
}

bool ArrowKeyNavigator::moveWithin(QWidget* area, QWidget* from, bool next) {
    QWidget* candidate = from;
    for (int guard = 0; guard < 500; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == from)
            return false;
        if (area->isAncestorOf(candidate) && takesFocus(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool ArrowKeyNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isRelevant(key->key()) || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget* focused = QApplication::focusWidget();
    // Each key event reaches the filter once per widget it propagates through: act on the focus widget's.
    if (watched != focused || keepsItsArrows(focused))
        return false;
    QWidget* area = areaOf(focused);
    if (!area)
        return false;
    if (event->type() == QEvent::KeyPress) {
        m_remembered = focused;
        moveWithin(area, focused, forward(key->key()));
        return true;
    }
    if (key->isAutoRepeat() || focused != m_remembered)
        return true;
    if (area == m_navigation) {
        if (QWidget* page = m_currentPage()) {
            QWidget* target = firstFocusable(page);
            (target ? target : page)->setFocus(Qt::OtherFocusReason);
        }
    } else if (QWidget* target = firstFocusable(m_navigation)) {
        for (QWidget* child : m_navigation->findChildren<QWidget*>()) {
            if (takesFocus(child) && child->property("checked").toBool()) {
                target = child;
                break;
            }
        }
        target->setFocus(Qt::OtherFocusReason);
    }
    m_remembered.clear();
    return true;
}

} // namespace zelno
