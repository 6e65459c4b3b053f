#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace zelno {

// The soft shadow a rounded card casts on what lies under it. It is a sibling placed just under the card that
// follows the card's place and size, and paints a blurred rounded rectangle worked out once per size; a graphics
// effect on the card would render the card and everything in it off-screen on every paint and keep those pictures.
// It goes with the card.
class SoftShadow final : public QWidget {
public:
    struct Look {
        int cornerRadius = 0;
        int blur = 0;
        QPoint offset;
        // Shadows are black: only its alpha counts, as dark as the shadow is under the middle of a solid card.
        QColor colour;
        // How opaque the card's face is: the shadow is that of the face as it is painted.
        qreal faceOpacity = 1.0;
    };

    SoftShadow(QWidget* card, Look look);

    // The shadow alone, for a card of `size`: `blur` wider on every side.
    static QImage render(QSize size, const Look& look);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_card;
    Look m_look;
    QImage m_image;
};

} // namespace zelno
