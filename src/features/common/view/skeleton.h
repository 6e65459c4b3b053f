#pragma once

#include <QColor>
#include <QWidget>

namespace zelno {

// A placeholder box while a value loads: 48 x 18 with rounded corners in the theme's hint colour, faint, centred in
// the space it is given.
class Skeleton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor hint MEMBER m_hint)

public:
    static constexpr QSize boxSize{48, 18};
    static constexpr qreal radius = 8;
    static constexpr qreal opacity = 0.16;

    explicit Skeleton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return boxSize; }
    // Where the box is drawn.
    QRectF box() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_hint;
};

} // namespace zelno
