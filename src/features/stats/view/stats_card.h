#pragma once

#include "ui/card.h"

#include <QString>
#include <vector>

class QLabel;

namespace zelno {

// A flat card with a title over rows; each row is a small leading label (with its tooltip) and a value at the end.
class StatsCard final : public Card {
    Q_OBJECT

public:
    struct Row {
        // The leading label: an icon, or a text such as an arrow.
        QWidget* label;
        QString semanticLabel;
    };

    StatsCard(const QString& objectName, std::vector<Row> rows, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setValue(int row, const QString& value);
    void setSemanticLabel(int row, const QString& text);
    QString value(int row) const;

private:
    QLabel* m_title;
    std::vector<QWidget*> m_labels;
    std::vector<QLabel*> m_values;
};

} // namespace zelno
