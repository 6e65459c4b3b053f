#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <chrono>

namespace zelno {

// A flat button of one line of text at its leading edge, in its palette's button text colour; the keyboard's focus
// shows as a ring in that colour. A text shown with a fade while it is on screen cross-fades with the one shown over
// `duration`: the old one fades out as the new one fades in, in the same place.
class CrossFadeTextButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit CrossFadeTextButton(std::chrono::milliseconds duration, QWidget* parent = nullptr);

    // At once where `fade` is false or off screen.
    void showText(const QString& text, bool fade);
    bool isFading() const { return m_fade.state() != QAbstractAnimation::Stopped; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_leaving;
    QVariantAnimation m_fade;
};

} // namespace zelno
