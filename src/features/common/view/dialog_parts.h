#pragma once

#include "features/common/view/dialog_content.h"
#include "state/providers.h"

#include <QLabel>
#include <QObject>
#include <QStringList>
#include <memory>

namespace zelno::dialog_parts {

// A dialog's message: wrapped, plain, selectable.
QLabel* messageLabel(const QString& text, QWidget* parent = nullptr);

// A column without margins or spacing.
QWidget* column(QWidget* parent = nullptr);

// Keeps a provider subscription as long as a widget lives.
template <typename S> void keepWhile(QWidget* widget, ProviderSubscription<S> subscription) {
    auto held = std::make_shared<ProviderSubscription<S>>(std::move(subscription));
    QObject::connect(widget, &QObject::destroyed, [held] { held->close(); });
}

// Rows of radio buttons; choosing one (a click, or Return on the one the arrows moved to) closes the dialog with its
// index.
// With `showFlag`, a row whose label ends in a parenthesised country code shows that country's flag at its end.
QWidget* radioRows(const QStringList& labels, int selected, const DialogClose& close, bool showFlag = false);

} // namespace zelno::dialog_parts
