/*
 * Fills a dialog card with the refusal's texts and lets its single button close the window.
 * Closing by either way runs through closeEvent, which emits the signal, and the window then
 * deletes itself, so it must be created with new.
 */
#include "app/start_refusal_window.h"

#include "core/app_info/app_title.h"
#include "features/common/view/dialog_parts.h"
#include "ui/dialog_card.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelno {

StartRefusalWindow::StartRefusalWindow(const StartRefusal& refusal, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("startRefusal"));
    setWindowTitle(appTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* card = new DialogCard(refusal.title, 420, 560);
    card->setContent(dialog_parts::messageLabel(refusal.message));
    QPushButton* close = card->addButton(refusal.close, true);
    close->setAccessibleName(refusal.close);
    card->setDefaultButton(close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(card);
}

void StartRefusalWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Emitted while the window still exists; WA_DeleteOnClose takes effect after this handler has
    // returned.
    emit closed();
}

} // namespace zelno

#include "moc_start_refusal_window.cpp"
