/*
 * Watches the application's events through a filter on qApp and prints one line when a dialog card
 * is shown. The filter is installed only when the environment variable is set and not empty.
 */
#include "app/dialog_report.h"

#include "ui/dialog_card.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <cstdio>

namespace zelno {

void DialogReport::install() {
    if (qEnvironmentVariableIsEmpty(variable))
        return;
    qApp->installEventFilter(new DialogReport(qApp));
}

bool DialogReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (const auto* card = qobject_cast<DialogCard*>(watched)) {
            QStringList texts;
            for (const QLabel* label : card->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            std::fputs(("dialog: " + texts.join(QStringLiteral(" | ")) + u'\n').toUtf8().constData(), stdout);
            // Output to a pipe is buffered, so without the flush a reader could wait long for the
            // line.
            std::fflush(stdout);
        }
    }
    // The event is passed on after the report, so dialogs behave as they do without the filter.
    return QObject::eventFilter(watched, event);
}

} // namespace zelno

#include "moc_dialog_report.cpp"
