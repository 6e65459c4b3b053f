#pragma once

#include "features/common/model/marquee_motion.h"

#include <QVariantAnimation>
#include <QWidget>

namespace zelno {

// One line of text that, when it is wider than its space, scrolls to its end and back, pausing at each end. Its
// height is one line of its font; the text cannot be selected. Style it with a text `role` like a label.
class CustomTextScroll final : public QWidget {
    Q_OBJECT

public:
    explicit CustomTextScroll(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // Whether the text is wider than its space and so scrolls.
    bool isScrolling() const { return m_motion.moves(); }
    // How far the text is scrolled, in pixels.
    qreal offset() const { return m_offset; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restart();

    QString m_text;
    MarqueeMotion m_motion{0};
    qreal m_offset = 0;
    QVariantAnimation m_clock;
};

} // namespace zelno
