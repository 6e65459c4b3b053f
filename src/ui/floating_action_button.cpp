/*
 * Keeps a button in a bottom corner of its parent without a layout. The button filters its
 * parent's events, and place() computes size and position afresh on each resize of the parent and
 * each change of layout direction.
 */
#include "ui/floating_action_button.h"

#include <QEvent>

namespace zelno {

namespace {

constexpr int kHeight = 56;
constexpr int kMargin = 16;

} // namespace

FloatingActionButton::FloatingActionButton(const QString& objectName, QWidget* parent)
    : QPushButton(parent) {
    setObjectName(objectName);
    setProperty("variant", QStringLiteral("filled"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(22, 22));
    setMinimumHeight(kHeight);
    // The parent is used unchecked here and in place(), so it must not be null.
    parent->installEventFilter(this);
}

void FloatingActionButton::place() {
    const QWidget* area = parentWidget();
    // A hint of 40 by 30 grows to 56 by 56, while a maximum size set on the button has the last
    // word.
    const QSize size = sizeHint().expandedTo(QSize(kHeight, kHeight)).boundedTo(maximumSize());
    const int x = layoutDirection() == Qt::RightToLeft ? kMargin : area->width() - size.width() - kMargin;
    setGeometry(QRect(QPoint(x, area->height() - size.height() - kMargin), size));
    raise();
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QPushButton::eventFilter(watched, event);
}

void FloatingActionButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

} // namespace zelno

#include "moc_floating_action_button.cpp"
