/*
 * Builds the content widget of each general dialog from its request. A builder lays out a card,
 * fills it from the request and connects its buttons to the close callback, which carries the
 * answer: cancelled, reset, or accepted with a text, number or selection. The request,
 * translations and callback arrive as references, so handlers that run later hold copies of what
 * they need from them. The two key filters at the top serve the input dialog's suggestions, and
 * the checkbox dialog keeps its state in a provider instead of in its boxes.
 */
#include "features/common/view/common_dialogs.h"

#include "core/localization/locale_preferences.h"
#include "features/common/model/setting_dialog_rules.h"
#include "features/common/notifier/dialog_checkbox_notifier.h"
#include "features/common/view/dialog_parts.h"
#include "features/common/view/qr_code_view.h"
#include "ui/dialog_card.h"
#include "ui/slider_keys.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStringListModel>
#include <QStyle>
#include <QVBoxLayout>

namespace zelno {

using namespace dialog_parts;

namespace {

// Moves the focus from a suggestion field to the OK button on select or tab; Return accepts the dialog.
class SelectKeys final : public QObject {
public:
    SelectKeys(QObject* parent, QWidget* target)
        : QObject(parent)
        , m_target(target) {}

protected:
    // Returning true consumes the key, so Tab does not also move the focus along the normal tab
    // order after the target has received it. Other keys pass through to the field untouched.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Select || key == Qt::Key_Tab) {
            m_target->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }

private:
    // Not owned; it has to live as long as the watched field can receive keys.
    QWidget* m_target;
};

// While suggestions show, their list takes the keys: Return there saves at once, after the completer has put the
// chosen suggestion, if any, in the field. The button is clicked later, as the dialog may close and delete the list.
class ReturnSaves final : public QObject {
public:
    ReturnSaves(QObject* parent, QAbstractButton* button)
        : QObject(parent)
        , m_button(button) {}

protected:
    // Returns false even for Return, so the key goes on to the completer's own filter. Consuming
    // it here would keep the chosen suggestion out of the field, and the queued click would then
    // submit the text as typed.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QMetaObject::invokeMethod(m_button, &QAbstractButton::click, Qt::QueuedConnection);
        return false;
    }

private:
    // Not owned. It is also the receiver of the queued click, so Qt drops the call if the button
    // is destroyed before the event loop gets to it.
    QAbstractButton* m_button;
};

} // namespace

QWidget* confirmationDialog(const dialog::Confirmation& request, const Translations& t, const DialogClose& close,
                            ProviderContainer&) {
    auto* card = new DialogCard(request.title);
    card->setContent(messageLabel(request.message));
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    // A request without its own positive text falls back to the common OK label.
    QPushButton* positive = card->addButton(request.positiveText.value_or(t.common.ok()));
    card->setDefaultButton(positive);
    QObject::connect(positive, &QPushButton::clicked, [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* okDialog(const dialog::Ok& request, const Translations& t, const DialogClose& close, ProviderContainer&) {
    auto* card = new DialogCard(request.title);
    card->setContent(messageLabel(request.message));
    QPushButton* ok = card->addButton(t.common.ok());
    card->setDefaultButton(ok);
    QObject::connect(ok, &QPushButton::clicked, [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* customAlertDialog(const dialog::CustomAlert& request, const Translations& t, const DialogClose& close,
                           ProviderContainer&) {
    auto* card = new DialogCard(request.title, 280, 468 + 48);
    auto* message = messageLabel(request.message);
    // Keeps the message left to right even when the application runs in a right-to-left language.
    // The direction matters for the next line too, because a label mirrors AlignLeft in a
    // right-to-left layout.
    message->setLayoutDirection(Qt::LeftToRight);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    card->setContent(message, true);
    QPushButton* ok = card->addButton(t.common.ok());
    card->setDefaultButton(ok);
    QObject::connect(ok, &QPushButton::clicked, [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* settingTextDialog(const dialog::SettingText& request, const Translations& t, const DialogClose& close,
                           ProviderContainer&) {
    auto* card = new DialogCard(std::nullopt);
    auto* content = column();
    auto* label = new QLabel(request.title, content);
    label->setProperty("role", QStringLiteral("secondary"));
    auto* field = new QLineEdit(request.value, content);
    field->setAccessibleName(request.title);
    auto* error = new QLabel(content);
    error->setObjectName(QStringLiteral("fieldError"));
    error->setProperty("role", QStringLiteral("error"));
    error->hide();
    content->layout()->addWidget(label);
    static_cast<QVBoxLayout*>(content->layout())->addSpacing(6);
    content->layout()->addWidget(field);
    content->layout()->addWidget(error);
    card->setContent(content);
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    // The validator and the message for an empty text are copied into the handler, since it runs
    // long after this function has returned and its reference parameters may be gone.
    auto submit = [field, error, close, validator = request.validator,
                   empty = t.pages.settings.routing.routeRule.rule.canNotBeEmpty()] {
        // A returned problem means the text is refused: it is shown under the field and the dialog
        // stays open, as close() is not reached. Without a problem the text goes into the answer
        // exactly as it stands in the field.
        if (const auto problem = SettingDialogRules::textError(field->text(), empty, validator)) {
            error->setText(*problem);
            error->show();
            field->setProperty("invalid", true);
            // A style sheet does not react by itself to a changed dynamic property; polishing
            // again makes the rules for "invalid" take effect.
            field->style()->polish(field);
            return;
        }
        DialogAnswer answer = DialogAnswer::accepted();
        answer.text = field->text();
        close(answer);
    };
    QPushButton* okButton = card->addButton(t.common.ok());
    card->setDefaultButton(okButton);
    QObject::connect(okButton, &QPushButton::clicked, submit);
    return card;
}

QWidget* settingSliderDialog(const dialog::SettingSlider& request, const Translations& t, const DialogClose& close,
                             ProviderContainer&) {
    auto* card = new DialogCard(request.title);
    auto* content = column();
    auto* value = new QLabel(content);
    value->setAlignment(Qt::AlignCenter);
    value->setProperty("role", QStringLiteral("headline"));
    auto* slider = new QSlider(Qt::Horizontal, content);
    slider->setAccessibleName(request.title);
    // The slider counts whole stops, not the setting's own units: 10 divisions give the 11
    // positions 0 to 10. sliderStop() turns the requested value into a stop, and sliderValue()
    // turns a stop back into a value within minimum and maximum.
    slider->setRange(0, request.divisions);
    slider->setValue(
        SettingDialogRules::sliderStop(request.minimum, request.maximum, request.divisions, request.value));
    SliderKeys::install(slider, SliderKeys::Up::staysPut);
    // Reads the slider at the time of the call, so the label and the accepted answer are worked
    // out from the same stop by the same rule.
    const auto current = [slider, request] {
        return SettingDialogRules::sliderValue(request.minimum, request.maximum, request.divisions, slider->value());
    };
    // The label builder is optional; without one the bare number is shown.
    const auto showValue = [value, current, builder = request.labelBuilder] {
        value->setText(builder ? builder(current()) : QString::number(current()));
    };
    // The first call is made by hand, because the slider got its value before valueChanged was
    // connected and the label would otherwise stay empty until the first move.
    showValue();
    QObject::connect(slider, &QSlider::valueChanged, showValue);
    content->layout()->addWidget(value);
    content->layout()->addWidget(slider);
    card->setContent(content);
    QObject::connect(card->addButton(t.common.reset()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::reset()); });
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QPushButton* okButton = card->addButton(t.common.ok());
    card->setDefaultButton(okButton);
    QObject::connect(okButton, &QPushButton::clicked, [close, current] {
        DialogAnswer answer = DialogAnswer::accepted();
        answer.number = current();
        close(answer);
    });
    return card;
}

QWidget* settingInputDialog(const dialog::SettingInput& request, const Translations& t, const DialogClose& close,
                            ProviderContainer&) {
    auto* card = new DialogCard(request.title);
    auto* field = new QLineEdit(request.text);
    field->setAccessibleName(request.title);
    // The pattern also matches an empty text, so the field can be cleared; signs, dots and spaces
    // cannot be typed. The validator belongs to the field and is deleted with it.
    if (request.digitsOnly)
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    if (request.secret)
        field->setEchoMode(QLineEdit::Password);
    card->setContent(field);
    QObject::connect(card->addButton(t.common.reset()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::reset()); });
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    auto* okButton = card->addButton(t.common.ok());
    card->setDefaultButton(okButton);
    auto submit = [field, close] {
        DialogAnswer answer = DialogAnswer::accepted();
        answer.text = field->text();
        close(answer);
    };
    QObject::connect(okButton, &QPushButton::clicked, submit);
    // With possible values the field offers suggestions but still takes free text, as the answer
    // is whatever the field holds. Without them it only gets the title as its placeholder.
    if (request.possibleValues) {
        field->setLayoutDirection(Qt::LeftToRight);
        auto* model = new QStringListModel(field);
        auto* completer = new QCompleter(model, field);
        // The model is refilled with suggestions already picked for the typed text, so the
        // completer has to show them all. Filtering again by its own prefix rule could hide some
        // of them.
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        field->setCompleter(completer);
        const QStringList possible = *request.possibleValues;
        // textEdited fires for typing but not for setText(), so a text set by the program does not
        // open the list again. The model is refilled before complete(), so the popup opens with
        // the suggestions for the current text.
        QObject::connect(field, &QLineEdit::textEdited, [model, completer, possible](const QString& typed) {
            model->setStringList(SettingDialogRules::suggestions(typed, possible));
            completer->complete();
        });
        field->installEventFilter(new SelectKeys(field, okButton));
        // Installed after the completer's own filter of its list, so it sees the key first.
        completer->popup()->installEventFilter(new ReturnSaves(completer, okButton));
    } else {
        field->setPlaceholderText(request.title);
    }
    return card;
}

QWidget* settingPickerDialog(const dialog::SettingPicker& request, const Translations& t, const DialogClose& close,
                             ProviderContainer&) {
    auto* card = new DialogCard(request.title);
    // There is no OK button: choosing a row closes the dialog at once with the row's index. Reset
    // and Cancel are the ways out without a choice.
    card->setContent(radioRows(request.labels, request.selected, close, request.showFlag), true);
    QObject::connect(card->addButton(t.common.reset()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::reset()); });
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    return card;
}

QWidget* settingRadioDialog(const dialog::SettingRadio& request, const Translations& t, const DialogClose& close,
                            ProviderContainer&) {
    auto* card = new DialogCard(request.title);
    // Works like the picker, with the choice itself as the answer, but leaves the flags off.
    card->setContent(radioRows(request.labels, request.selected, close), true);
    QObject::connect(card->addButton(t.common.reset()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::reset()); });
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    return card;
}

QWidget* settingCheckboxDialog(const dialog::SettingCheckbox& request, const Translations& t, const DialogClose& close,
                               ProviderContainer& container) {
    // Fixes which protocols get a row and in what order. A protocol that is not listed here gets
    // no box, even if the request has it selected.
    static const std::vector<config::Protocol> all{config::tls,  config::http, config::quic,
                                                   config::stun, config::dns,  config::bittorrent};
    // Held by reference in the handlers below, so the provider object has to outlive the dialog.
    const auto& provider = dialogCheckboxNotifierProvider(request.selected);
    auto* card = new DialogCard(request.title);
    auto* rows = column();
    rows->setMaximumHeight(300);
    std::vector<std::pair<config::Protocol, QCheckBox*>> boxes;
    for (config::Protocol protocol : all) {
        const QString name = QString::fromStdString(config::Protocol_Name(protocol));
        // Labels are looked up by the protocol's enum name; one without a label shows that name
        // itself.
        const auto text = request.labels.find(name);
        auto* box = new QCheckBox(text == request.labels.end() ? name : text->second, rows);
        box->setAccessibleName(box->text());
        rows->layout()->addWidget(box);
        boxes.emplace_back(protocol, box);
        // A click only tells the notifier, and the boxes then follow the selection it publishes.
        // It has to be clicked and not toggled: setChecked() in show also emits toggled, which
        // would send each refresh back to the notifier as a new change.
        QObject::connect(box, &QCheckBox::clicked,
                         [&container, &provider, protocol] { container.notifier(provider).update(protocol); });
    }
    // Sets every box from the whole selection, so boxes and provider agree whichever protocol
    // changed. The first parameter, the previous selection, is not needed.
    auto show = [boxes](const std::vector<config::Protocol>*, const std::vector<config::Protocol>& selection) {
        for (const auto& [protocol, box] : boxes)
            box->setChecked(std::find(selection.begin(), selection.end(), protocol) != selection.end());
    };
    // Ties the subscription to the card, so it is closed when the card is destroyed and show is
    // not called later on boxes that went with it.
    keepWhile(card, container.listen(provider, show, true));
    card->setContent(rows, true);
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QObject::connect(card->addButton(t.common.done()), &QPushButton::clicked, [close, &container, &provider] {
        DialogAnswer answer = DialogAnswer::accepted();
        // The answer is read from the provider at the moment of the click, not gathered from the
        // boxes.
        answer.selection = container.read(provider);
        close(answer);
    });
    return card;
}

// Has no buttons and ignores the close callback, so whoever shows it must provide the way to close
// it. It is a plain frame without a parent, named so that style rules for dialogCard can match it.
// With the 8 pixel margins, the 268 pixel code needs 284 pixels of width.
QWidget* qrCodeDialog(const dialog::QrCode& request, const Translations&, const DialogClose&, ProviderContainer&) {
    constexpr int width = 268;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("dialogCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    layout->addWidget(new QrCodeView(request.data, width, card), 0, Qt::AlignHCenter);
    auto* caption = new QLabel(card);
    caption->setFixedWidth(width);
    caption->setAlignment(Qt::AlignCenter);
    caption->setContentsMargins(0, 8, 0, 4);
    // A caption wider than the code is cut with an ellipsis at its end; the tooltip keeps the full
    // message.
    caption->setText(caption->fontMetrics().elidedText(request.message, Qt::ElideRight, width));
    caption->setToolTip(request.message);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    return card;
}

} // namespace zelno
