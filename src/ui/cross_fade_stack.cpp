/*
 * Keeps its widgets in a single grid cell and changes between two of them by driving their
 * opacities in opposite directions. A change first settles any fade under way, then records the
 * old widget in m_leaving and starts the animation. settle() is the common end of a change,
 * whether the fade runs out, is cut short or is skipped, and it leaves m_leaving null.
 */
#include "ui/cross_fade_stack.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>

namespace zelno {

namespace {

void setOpacity(QWidget* widget, qreal opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

CrossFadeStack::CrossFadeStack(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QGridLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_fade.setDuration(static_cast<int>(duration.count()));
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setOpacity(m_current, value.toReal());
        setOpacity(m_leaving, 1 - value.toReal());
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] { settle(); });
}

void CrossFadeStack::addWidget(QWidget* widget, Qt::Alignment alignment) {
    QSizePolicy policy = widget->sizePolicy();
    // A hidden widget goes on counting in the layout, which keeps the cell as large as the largest
    // widget.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    m_layout->addWidget(widget, 0, 0, alignment);
    widget->setVisible(!m_current);
    if (!m_current)
        m_current = widget;
}

void CrossFadeStack::setCurrentWidget(QWidget* widget) {
    if (widget == m_current)
        return;
    // A running fade has to end before m_leaving is overwritten, or the widget leaving in it would
    // stay visible with its effect on.
    settle();
    m_leaving = std::exchange(m_current, widget);
    m_current->setVisible(true);
    if (!isVisible()) {
        settle();
        return;
    }
    // Painting through an effect costs: both drop it once the change is over.
    setOpacity(m_current, 0);
    setOpacity(m_leaving, 1);
    m_fade.start();
}

void CrossFadeStack::replaceCurrentWidget(QWidget* widget, Qt::Alignment alignment, bool fade) {
    QWidget* replaced = m_current;
    addWidget(widget, alignment);
    if (!replaced)
        return;
    setCurrentWidget(widget);
    if (!fade)
        settle();
    // A null m_leaving means the change has already settled and the old widget is hidden, so it
    // can go now; during a fade the flag hands its deletion to settle().
    if (m_leaving == replaced)
        m_deleteLeaving = true;
    else
        delete replaced;
}

void CrossFadeStack::settle() {
    // Stopping a fade midway does not emit finished(), and stopping one that has run out does
    // nothing, so settle() does not call itself again.
    m_fade.stop();
    if (m_leaving) {
        m_leaving->setVisible(false);
        m_leaving->setGraphicsEffect(nullptr);
        // The flag is cleared as it is read, so that the next widget to leave by a plain change is
        // kept.
        if (std::exchange(m_deleteLeaving, false))
            m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    if (m_current)
        m_current->setGraphicsEffect(nullptr);
}

} // namespace zelno

#include "moc_cross_fade_stack.cpp"
