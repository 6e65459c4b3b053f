#include "app/shell/arrow_key_navigator.h"

#include <QAbstractButton>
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

// The controls of `area` in Tab order. The window's focus chain is a ring, so it is walked once from the window.
QList<QWidget*> controlsOf(QWidget* area) {
    QList<QWidget*> controls;
    QWidget* window = area->window();
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (area->isAncestorOf(widget) && takesFocus(widget))
            controls << widget;
    }
    return controls;
}

// Moves the focus to the next or previous control of `area`; false at its edge.
bool moveWithin(QWidget* area, QWidget* from, bool next) {
    const QList<QWidget*> controls = controlsOf(area);
    const qsizetype at = controls.indexOf(from) + (next ? 1 : -1);
    if (!controls.contains(from) || at < 0 || at >= controls.size())
        return false;
    controls[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace

ArrowKeyNavigator::ArrowKeyNavigator(QWidget* navigation, std::function<QWidget*()> currentPage, bool vertical,
                                     QObject* parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_currentPage(std::move(currentPage))
    , m_vertical(vertical) {
    // A filter on the focused widget alone, not on the application: the application's filters, the focus
    // highlight among them, still see every key.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old)
            old->removeEventFilter(this);
        if (now)
            now->installEventFilter(this);
    });
    if (QWidget* focused = QApplication::focusWidget())
        focused->installEventFilter(this);
}

bool ArrowKeyNavigator::isAcross(int key) const {
    return m_vertical ? (key == Qt::Key_Up || key == Qt::Key_Down) : (key == Qt::Key_Left || key == Qt::Key_Right);
}

bool ArrowKeyNavigator::isAlong(int key) const {
    return m_vertical ? (key == Qt::Key_Left || key == Qt::Key_Right) : (key == Qt::Key_Up || key == Qt::Key_Down);
}

bool ArrowKeyNavigator::forward(int key) const {
    if (key == Qt::Key_Up || key == Qt::Key_Down)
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

void ArrowKeyNavigator::jumpFrom(QWidget* area) {
    if (area == m_navigation) {
        if (QWidget* page = m_currentPage()) {
            const QList<QWidget*> controls = controlsOf(page);
            (controls.isEmpty() ? page : controls.first())->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    const QList<QWidget*> controls = controlsOf(m_navigation);
    if (controls.isEmpty())
        return;
    // The destination of the branch shown, else the first control.
    QWidget* target = controls.first();
    for (QWidget* control : controls) {
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isChecked()) {
            target = button;
            break;
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}

bool ArrowKeyNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool across = isAcross(key->key());
    if ((!across && !isAlong(key->key())) || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget* focused = QApplication::focusWidget();
    if (watched != focused || keepsItsArrows(focused))
        return false;
    QWidget* area = areaOf(focused);
    if (!area || (!across && area != m_navigation))
        return false;
    if (!across) {
        // Along the navigation: its next or previous destination, not the branch switch a button group would make.
        if (event->type() == QEvent::KeyPress)
            moveWithin(area, focused, forward(key->key()));
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        m_remembered = focused;
        // Nothing lies across the navigation beside a destination: only the page moves.
        if (area != m_navigation)
            moveWithin(area, focused, forward(key->key()));
        return true;
    }
    if (key->isAutoRepeat() || focused != m_remembered)
        return true;
    jumpFrom(area);
    m_remembered.clear();
    return true;
}

} // namespace zelno

#include "moc_arrow_key_navigator.cpp"
