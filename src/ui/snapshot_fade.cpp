/*
 * Covers a host widget with a grabbed picture that fades out. The animation's value drives both
 * repainting and opacity, and its end deletes the overlay. A resize of the host, seen through the
 * event filter, cuts the fade short.
 */
#include "ui/snapshot_fade.h"

#include <QEvent>
#include <QPainter>

namespace zelno {

SnapshotFade* SnapshotFade::cover(QWidget* host, std::chrono::milliseconds duration) {
    if (!host->isVisible())
        return nullptr;
    // Listed before the new fade becomes a child of the host, or the loop below would delete that
    // one too. The deleting waits until after the grab, so an older fade is still in the picture.
    const auto earlier = host->findChildren<SnapshotFade*>(QString(), Qt::FindDirectChildrenOnly);
    auto* fade = new SnapshotFade(host, host->grab(), duration);
    for (SnapshotFade* other : earlier)
        delete other;
    return fade;
}

SnapshotFade::SnapshotFade(QWidget* host, QPixmap picture, std::chrono::milliseconds duration)
    : QWidget(host)
    , m_picture(std::move(picture))
    , m_fade(this) {
    setObjectName(QStringLiteral("snapshotFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    m_fade.setDuration(static_cast<int>(duration.count()));
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    show();
    raise();
    m_fade.start();
}

qreal SnapshotFade::opacity() const {
    return m_fade.state() == QAbstractAnimation::Stopped ? 0.0 : m_fade.currentValue().toReal();
}

void SnapshotFade::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity());
    painter.drawPixmap(0, 0, m_picture);
}

bool SnapshotFade::eventFilter(QObject* watched, QEvent* event) {
    // The picture no longer fits: the new look shows at once.
    if (watched == parent() && event->type() == QEvent::Resize) {
        // Stopping by hand does not emit finished, so the deletion tied to that signal has to be
        // asked for here.
        m_fade.stop();
        hide();
        deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zelno

#include "moc_snapshot_fade.cpp"
