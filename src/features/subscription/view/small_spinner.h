#pragma once

#include <QTimer>
#include <QWidget>

namespace zelno {

// A small turning arc in one colour; it turns only while shown.
class SmallSpinner final : public QWidget {
    Q_OBJECT

public:
    SmallSpinner(int size, const QColor& colour, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    QColor m_colour;
    int m_angle = 0;
    QTimer m_turn;
};

} // namespace zelno
