/*
 * Covers a host widget with a barrier and one panel, and keeps the keyboard in that panel until
 * the layer closes. The constructor adopts the panel, puts event filters on the host, the panel
 * and the application, and moves the focus in. The filter then routes events: keys and focus
 * changes to guardsKeys(), size changes to place(), and mouse drags on a sheet to followDrag().
 * place() derives the panel's geometry from the host's size and, for a sheet, from the current
 * extent. Both ways of closing run through close(), which m_closing lets happen once.
 */
#include "ui/modal_overlay.h"

#include "ui/theme/theme_spec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <algorithm>
#include <cmath>

namespace zelno {

namespace {

constexpr int dialogMargin = 24;
constexpr int sheetMaxWidth = 640;
// Pixels a sheet may be pulled down and still stay open: 72 keeps it, 73 closes it.
constexpr int dragToClose = 72;

QColor barrierColour() {
    return FixedColours::barrier;
}

} // namespace

// The focus widget is noted before focusPanel() moves the focus, so close() can give it back.
ModalOverlay::ModalOverlay(QWidget* host, QWidget* panel, Kind kind)
    : QWidget(host)
    , m_panel(panel)
    , m_kind(kind)
    , m_previousFocus(QApplication::focusWidget()) {
    setObjectName(kind == Kind::dialog ? QStringLiteral("dialogOverlay") : QStringLiteral("sheetOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Focused only when its panel has nothing to focus; a click on the panel's background keeps the focus where it is.
    setFocusPolicy(Qt::NoFocus);
    // Changing the parent hides a widget, which is why the panel needs its own show() below.
    m_panel->setParent(this);
    host->installEventFilter(this);
    m_panel->installEventFilter(this);
    place();
    raise();
    show();
    m_panel->show();
    // Only a filter on the application sees keys bound for page widgets, which are neither the
    // host itself nor inside the panel.
    qApp->installEventFilter(this);
    focusPanel();
}

// Covers an overlay destroyed without close(), for instance along with its host. After close() the
// second removal has no effect.
ModalOverlay::~ModalOverlay() {
    qApp->removeEventFilter(this);
}

// Walks the focus chain from the panel and stops at the first widget outside it. Visibility is
// asked relative to the panel, so the answer does not depend on the panel itself being on screen.
QWidget* ModalOverlay::initialFocus() const {
    QList<QWidget*> stops;
    for (QWidget* next = m_panel->nextInFocusChain(); next && next != m_panel; next = next->nextInFocusChain()) {
        if (!m_panel->isAncestorOf(next))
            break;
        if (next->isVisibleTo(m_panel) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))
            stops << next;
    }
    // A field to fill in first; else the choice made so far; else the default answer, which Return presses; else the
    // first button. A message (a label, even one with links, or the scroll area around it) is read, not filled in:
    // holding the keyboard there, Return would close nothing.
    const auto isText = [](const QWidget* stop) {
        return qobject_cast<const QLabel*>(stop) || qobject_cast<const QScrollArea*>(stop);
    };
    for (QWidget* stop : stops) {
        if (!qobject_cast<QAbstractButton*>(stop) && !isText(stop))
            return stop;
    }
    for (QWidget* stop : stops) {
        auto* button = qobject_cast<QAbstractButton*>(stop);
        if (button && button->autoExclusive() && button->isChecked())
            return stop;
    }
    for (QWidget* stop : stops) {
        auto* button = qobject_cast<QPushButton*>(stop);
        if (button && button->isDefault())
            return stop;
    }
    for (QWidget* stop : stops) {
        if (qobject_cast<QAbstractButton*>(stop))
            return stop;
    }
    // Only labels and scroll areas can be left here. With no stop at all, focusPanel() focuses the
    // overlay, where Escape still works.
    return stops.isEmpty() ? nullptr : stops.first();
}

void ModalOverlay::focusPanel() {
    if (QWidget* first = initialFocus())
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

// Qt keeps children in stacking order, so the last overlay found is the top one. A closing overlay
// lives on until its deferred deletion and is skipped, which hands the guard to the layer below at
// once.
bool ModalOverlay::isTopmost() const {
    const QObjectList siblings = parentWidget()->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        auto* overlay = qobject_cast<ModalOverlay*>(*it);
        if (overlay && !overlay->m_closing)
            return overlay == this;
    }
    return false;
}

// Knows nothing of stacking: a widget in another overlay on the same host counts too, even one
// above. Callers therefore ask isTopmost() as well.
bool ModalOverlay::isBehind(QObject* object) const {
    QWidget* widget = qobject_cast<QWidget*>(object);
    if (auto* shortcut = qobject_cast<QShortcut*>(object))
        widget = qobject_cast<QWidget*>(shortcut->parent());
    // Popups (a menu, a list of suggestions) are windows of their own, opened from inside the panel.
    if (!widget || widget->window() != window())
        return false;
    return widget != this && !isAncestorOf(widget);
}

bool ModalOverlay::guardsKeys(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        break;
    case QEvent::FocusIn:
        // The window took the keyboard back to where it was before this opened, or a page focused a widget of its
        // own: it goes back into the panel, and to that widget once this closes.
        if (isBehind(watched) && isTopmost()) {
            m_previousFocus = static_cast<QWidget*>(watched);
            // Queued because the focus change is still under way while FocusIn is delivered. The
            // overlay may close before the call runs, hence the second look at m_closing.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_closing)
                        focusPanel();
                },
                Qt::QueuedConnection);
        }
        return false;
    default:
        return false;
    }
    if (!isBehind(watched) || !isTopmost())
        return false;
    // A key the panel left unanswered travels up to the page too; only a key pressed behind moves the focus.
    if (event->type() == QEvent::KeyPress && isBehind(QApplication::focusWidget()))
        focusPanel();
    // Both steps are needed: Qt passes a key press on to the parent widget unless it was handled
    // and accepted.
    event->accept();
    return true;
}

void ModalOverlay::dismiss() {
    close(true);
}

void ModalOverlay::finish() {
    close(false);
}

void ModalOverlay::returnFocusTo(QWidget* widget) {
    m_previousFocus = widget;
}

// The order matters. m_closing is set first, so a slot that closes again returns at once. Hiding
// comes before the focus is restored, since hiding the focused widget makes Qt move the focus
// elsewhere. Deletion is deferred because this can run inside one of the overlay's own event
// handlers.
void ModalOverlay::close(bool dismissed) {
    if (m_closing)
        return;
    m_closing = true;
    qApp->removeEventFilter(this);
    parentWidget()->removeEventFilter(this);
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::PopupFocusReason);
    if (dismissed)
        emit this->dismissed();
    emit closed();
    deleteLater();
}

void ModalOverlay::setSheetExtents(double initial, double maximum) {
    m_initialExtent = initial;
    // A maximum below the initial extent is raised to it, which keeps the bounds of the clamp in
    // growSheetBy() in order.
    m_maximumExtent = std::max(initial, maximum);
    m_extent = initial;
    place();
}

int ModalOverlay::coveredHeight() const {
    return parentWidget()->height();
}

// With 800 pixels covered, an extent of 0.5 and a maximum of 0.9, a request for 400 asks for 1.0,
// reaches 0.9, takes 320 and returns 80. A sheet sized by its content takes nothing and returns
// the full amount.
int ModalOverlay::growSheetBy(int pixels) {
    if (m_extent <= 0 || coveredHeight() <= 0)
        return pixels;
    const double wanted = m_extent + static_cast<double>(pixels) / coveredHeight();
    const double reached = std::clamp(wanted, m_initialExtent, m_maximumExtent);
    const int taken = static_cast<int>(std::lround((reached - m_extent) * coveredHeight()));
    m_extent = reached;
    place();
    return pixels - taken;
}

void ModalOverlay::place() {
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const QSize hint = m_panel->sizeHint().expandedTo(m_panel->minimumSizeHint());
    if (m_kind == Kind::dialog) {
        // The margin wins over the panel's minimum width: a host 400 wide allows at most 352. The
        // height uses heightForWidth() where the panel supports it, otherwise the size hint.
        const int width = std::min(std::max(hint.width(), m_panel->minimumWidth()), area.width() - 2 * dialogMargin);
        const int height = std::min(m_panel->heightForWidth(width) > 0 ? m_panel->heightForWidth(width) : hint.height(),
                                    area.height() - 2 * dialogMargin);
        m_panel->setGeometry(
            QRect(QPoint((area.width() - width) / 2, (area.height() - height) / 2), QSize(width, height)));
    } else {
        const int width = std::min(area.width(), sheetMaxWidth);
        const int wanted =
            m_extent > 0 ? static_cast<int>(std::lround(m_extent * area.height()))
                         : std::max(m_panel->heightForWidth(width) > 0 ? m_panel->heightForWidth(width) : hint.height(),
                                    m_panel->minimumHeight());
        // Leaves a strip of barrier to click above even a full sheet: an extent of 1.0 on 800
        // pixels gives a height of 776.
        const int height = std::min(wanted, area.height() - dialogMargin);
        m_panel->setGeometry(QRect(QPoint((area.width() - width) / 2, area.height() - height), QSize(width, height)));
    }
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (!m_closing && guardsKeys(watched, event))
        return true;
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == m_panel) {
        if (event->type() == QEvent::LayoutRequest)
            place();
        if (m_kind == Kind::sheet && followDrag(event))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true only for moves it used, so presses and releases still reach the panel. The panel's
// events pass both the application's filter and its own; measuring each move from the press, not
// from the last move, makes a repeat harmless.
bool ModalOverlay::followDrag(QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    // Global, because the panel's top edge shifts during the drag and local coordinates would
    // shift with it.
    const int y = static_cast<int>(mouse->globalPosition().y());
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        m_dragStart = y;
        m_dragStartExtent = m_extent;
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_dragStart = -1;
        // Let go below its lowest stop, the sheet springs back.
        if (m_extent > 0 && m_extent < m_initialExtent) {
            m_extent = m_initialExtent;
            place();
        }
        return false;
    }
    if (event->type() != QEvent::MouseMove || m_dragStart < 0)
        return false;
    const int moved = y - m_dragStart;
    // A sheet sized by its content does not follow the pointer; it only closes once pulled far
    // enough.
    if (m_extent <= 0) {
        if (moved <= dragToClose)
            return false;
        m_dragStart = -1;
        dismiss();
        return true;
    }
    // With 800 pixels covered and a drag from the initial extent 0.5, 40 pixels down gives 0.45
    // and the sheet follows; 80 down is 80 below the initial height, over the limit, and closes
    // it.
    const double wanted = m_dragStartExtent - static_cast<double>(moved) / coveredHeight();
    const double belowInitial = (m_initialExtent - wanted) * coveredHeight();
    if (belowInitial > dragToClose) {
        m_dragStart = -1;
        dismiss();
        return true;
    }
    m_extent = std::min(wanted, m_maximumExtent);
    place();
    return true;
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), barrierColour());
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Presses the panel's widgets ignore arrive here too, so the position decides whether the barrier
// was hit.
void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

// QWidget hands Tab up through the parents, so a Tab from inside the panel ends here. The result
// is true even when no other stop is found, which keeps Qt from searching further.
bool ModalOverlay::focusNextPrevChild(bool next) {
    // Tab cycles inside the panel, never into the page behind.
    QWidget* current = QApplication::focusWidget();
    QWidget* candidate = current ? current : m_panel;
    // With no focused widget to come back to, the ring has no recognisable end; the count stops
    // the walk.
    for (int guard = 0; guard < 200; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == current)
            break;
        if (m_panel->isAncestorOf(candidate) && candidate->isVisibleTo(m_panel) && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

// The search begins at the widget itself, so an overlay yields itself and null yields null.
ModalOverlay* enclosingOverlay(QWidget* widget) {
    for (QWidget* ancestor = widget; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* overlay = qobject_cast<ModalOverlay*>(ancestor))
            return overlay;
    }
    return nullptr;
}

bool closeEnclosingOverlay(QWidget* widget) {
    ModalOverlay* overlay = enclosingOverlay(widget);
    if (overlay)
        overlay->dismiss();
    return overlay != nullptr;
}

} // namespace zelno

#include "moc_modal_overlay.cpp"
