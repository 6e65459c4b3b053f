/*
 * Builds the two dialogs about the close button as cards: one picks the stored action from radio
 * rows, the other asks what to do now. Neither acts itself; the choice leaves through the `close`
 * callback.
 */
#include "features/window/view/window_dialogs.h"

#include "core/localization/locale_preferences.h"
#include "core/preferences/actions_at_closing.h"
#include "features/common/view/dialog_parts.h"
#include "ui/dialog_card.h"

#include <QCheckBox>
#include <QPushButton>

namespace zelno {

using namespace dialog_parts;

QWidget* actionAtClosingDialog(const dialog::ActionAtClosing& request, const Translations& t, const DialogClose& close,
                               ProviderContainer&) {
    auto* card = new DialogCard(t.pages.settings.general.actionAtClosing());
    // The current action is passed below as its enum number, so these labels must keep the order
    // of ActionsAtClosing.
    const QStringList labels{present(ActionsAtClosing::ask, t), present(ActionsAtClosing::hide, t),
                             present(ActionsAtClosing::exit, t)};
    card->setContent(radioRows(labels, static_cast<int>(request.current), close));
    return card;
}

QWidget* windowClosingDialog(const dialog::WindowClosing&, const Translations& t, const DialogClose& close,
                             ProviderContainer&) {
    auto* card = new DialogCard(t.dialogs.windowClosing.alertMessage());
    auto* remember = new QCheckBox(t.dialogs.windowClosing.remember());
    remember->setAccessibleName(remember->text());
    QFont font = remember->font();
    font.setPixelSize(16);
    remember->setFont(font);
    card->setContent(remember);
    // Captured by value, since the click comes after this function has returned and its reference
    // parameter may be gone.
    QObject::connect(card->addButton(t.common.close()), &QPushButton::clicked, [close, remember] {
        DialogAnswer answer = DialogAnswer::accepted();
        answer.checked = remember->isChecked();
        close(answer);
    });
    QObject::connect(card->addButton(t.common.hide(), true), &QPushButton::clicked, [close, remember] {
        // Here cancelled means the Hide button, not a dismissal, so it carries the tick as well.
        DialogAnswer answer = DialogAnswer::cancelled();
        answer.checked = remember->isChecked();
        close(answer);
    });
    return card;
}

} // namespace zelno
