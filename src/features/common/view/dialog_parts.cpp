/*
 * Supplies the building blocks that dialog contents share: a message label, a bare column and a
 * list of radio rows. The rows carry their label's index as the button id, which becomes the
 * dialog's answer when one is clicked.
 */
#include "features/common/view/dialog_parts.h"

#include "features/common/view/country_flag.h"
#include "ui/choice_keys.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelno::dialog_parts {

QLabel* messageLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text shows any markup in a message as it is written.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", QStringLiteral("body"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* column(QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

QWidget* radioRows(const QStringList& labels, int selected, const DialogClose& close, bool showFlag) {
    auto* rows = column();
    auto* group = new QButtonGroup(rows);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* row = new QRadioButton(labels[i], rows);
        row->setAccessibleName(labels[i]);
        // A selected index outside the list, such as -1, leaves every row unchecked.
        row->setChecked(i == selected);
        row->setCursor(Qt::PointingHandCursor);
        group->addButton(row, static_cast<int>(i));
        const QPixmap flag = showFlag ? CountryFlag::byTitle(labels[i], 32, rows->devicePixelRatioF()) : QPixmap();
        // Flags off or no flag for the label: the row goes in alone, without the extra line
        // layout.
        if (flag.isNull()) {
            rows->layout()->addWidget(row);
            continue;
        }
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(row, 1);
        auto* flagLabel = new QLabel(rows);
        flagLabel->setPixmap(flag);
        line->addWidget(flagLabel);
        static_cast<QVBoxLayout*>(rows->layout())->addLayout(line);
    }
    ChoiceKeys::install(group);
    // idClicked does not fire for setChecked(), so preselecting a row closes nothing, while
    // clicking the row already selected does close the dialog.
    QObject::connect(group, &QButtonGroup::idClicked, [close](int index) { close(DialogAnswer::chosen(index)); });
    return rows;
}

} // namespace zelno::dialog_parts
