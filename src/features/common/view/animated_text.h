#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace zelno {

// A text that, when it changes, brings the new text in over 250 ms (fading in, widening and sliding down into
// place) while the old one goes out the same way. Setting the same text again does nothing. Style it with a text
// `role` like a label.
class AnimatedText final : public QWidget {
    Q_OBJECT

public:
    explicit AnimatedText(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    bool isAnimating() const { return m_progress.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintText(QPainter& painter, const QString& text, qreal progress);

    QString m_text;
    QString m_previous;
    QVariantAnimation m_progress;
};

} // namespace zelno
