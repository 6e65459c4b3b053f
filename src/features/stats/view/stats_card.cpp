/*
 * Builds a card with a title label over one line per given row, and lets callers change the texts
 * afterwards by row index. The constructor fills two parallel lists, leading labels and value
 * labels, in the order of the rows, so index 0 in both means the first row. The setters and the
 * getter index these lists without a range check, so a caller must stay below the number of rows
 * it passed in.
 */
#include "features/stats/view/stats_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelno {

StatsCard::StatsCard(const QString& objectName, std::vector<Row> rows, QWidget* parent)
    : Card(objectName, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    m_title = new QLabel(this);
    m_title->setProperty("role", QStringLiteral("secondary"));
    layout->addWidget(m_title);
    for (Row& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        // The card becomes the parent of the label the caller made, and so deletes it with its
        // other children.
        row.label->setParent(this);
        row.label->setToolTip(row.semanticLabel);
        line->addWidget(row.label);
        line->addStretch(1);
        auto* value = new QLabel(this);
        value->setProperty("role", QStringLiteral("body"));
        QFont light = value->font();
        light.setWeight(QFont::Light);
        value->setFont(light);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        layout->addLayout(line);
        m_labels.push_back(row.label);
        m_values.push_back(value);
    }
}

void StatsCard::setTitle(const QString& title) {
    m_title->setText(title);
}

void StatsCard::setValue(int row, const QString& value) {
    m_values[row]->setText(value);
}

void StatsCard::setSemanticLabel(int row, const QString& text) {
    m_labels[row]->setToolTip(text);
    m_labels[row]->setAccessibleName(text);
    m_values[row]->setAccessibleName(text);
}

QString StatsCard::value(int row) const {
    return m_values[row]->text();
}

} // namespace zelno

#include "moc_stats_card.cpp"
