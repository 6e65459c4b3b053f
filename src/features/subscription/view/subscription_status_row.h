#pragma once

#include "ui/theme/icons.h"

#include <QWidget>

namespace zelno {

// An icon and, 5 apart, one line of text, both in one colour; the text ends in an ellipsis when the row is too
// narrow.
class SubscriptionStatusRow final : public QWidget {
    Q_OBJECT

public:
    SubscriptionStatusRow(Icon icon, const QString& text, const QColor& colour, QFont::Weight weight,
                          QWidget* parent = nullptr);

    Icon icon() const { return m_icon; }
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QString m_text;
    QColor m_colour;
};

} // namespace zelno
