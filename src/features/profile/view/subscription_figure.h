#pragma once

#include "ui/theme/icons.h"

#include <QWidget>

namespace zelno {

// One figure of a subscription: a 16-pixel icon, a blank and its value. What the icon stands for ("Upload") is the
// figure's tooltip and, with the value, its accessible name. Style it with a text `role` like a label.
class SubscriptionFigure final : public QWidget {
    Q_OBJECT

public:
    explicit SubscriptionFigure(Icon icon, QWidget* parent = nullptr);

    void display(const QString& meaning, const QString& value);
    QString value() const { return m_value; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int iconSize = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QString m_value;
};

} // namespace zelno
