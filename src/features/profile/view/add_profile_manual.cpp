/*
 * Builds a form for a profile's name, URL and auto-update settings and hands its input on only
 * when both text fields pass their checks. The add button and Return in either field lead to
 * submit, which asks manual_profile_form for the errors, shows them under the fields and emits
 * submitted if there are none. The form has no texts until retranslate has run, and until then
 * submit does nothing. The auto-update part is a widget of its own, which the accessors reach
 * through.
 */
#include "features/profile/view/add_profile_manual.h"

#include "core/localization/translations.h"
#include "features/profile/model/manual_profile_form.h"
#include "features/profile/view/auto_update_controls.h"
#include "ui/theme/icons.h"
#include "ui/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

QLabel* fieldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("role", QStringLiteral("secondary"));
    return label;
}

// Starts hidden, so that it takes no room in the column until showError has something to say.
QLabel* errorLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("role", QStringLiteral("error"));
    label->hide();
    return label;
}

// Called with no error as well: that empties and hides the label and takes the invalid mark off
// the field again.
void showError(QLineEdit* field, QLabel* label, const std::optional<QString>& error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
    field->setProperty("invalid", error.has_value());
    // A style sheet rule that selects on a dynamic property is not evaluated again when the
    // property changes; without this pair the field would keep its old look.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace

AddProfileManual::AddProfileManual(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_close(new QToolButton(this))
    , m_nameLabel(fieldLabel(this))
    , m_name(new QLineEdit(this))
    , m_nameError(errorLabel(this))
    , m_urlLabel(fieldLabel(this))
    , m_url(new QLineEdit(this))
    , m_urlError(errorLabel(this))
    , m_autoUpdate(new AutoUpdateControls(this))
    , m_add(new QPushButton(this)) {
    m_title->setProperty("role", QStringLiteral("headline"));
    m_close->setObjectName(QStringLiteral("manualCloseButton"));
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(24, 24));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(Icons::icon(Icon::close, palette().color(QPalette::WindowText)));
    m_name->setObjectName(QStringLiteral("manualNameField"));
    m_url->setObjectName(QStringLiteral("manualUrlField"));
    m_add->setObjectName(QStringLiteral("manualAddButton"));
    m_add->setProperty("variant", QStringLiteral("filled"));
    m_add->setCursor(Qt::PointingHandCursor);

    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(header);
    column->addWidget(m_nameLabel);
    column->addWidget(m_name);
    column->addWidget(m_nameError);
    column->addSpacing(6);
    column->addWidget(m_urlLabel);
    column->addWidget(m_url);
    column->addWidget(m_urlError);
    column->addSpacing(6);
    column->addWidget(m_autoUpdate);
    column->addSpacing(12);
    column->addWidget(m_add);
    // Takes up the spare height, so the fields stay together at the top when the page is taller
    // than they need.
    column->addStretch(1);

    connect(m_close, &QToolButton::clicked, this, &AddProfileManual::closeRequested);
    connect(m_add, &QPushButton::clicked, this, &AddProfileManual::submit);
    // Return in a field adds, as in a dialog's form; what is wrong is shown under its field.
    connect(m_name, &QLineEdit::returnPressed, this, &AddProfileManual::submit);
    connect(m_url, &QLineEdit::returnPressed, this, &AddProfileManual::submit);
    connect(m_autoUpdate->slider(), &QSlider::valueChanged, this, &AddProfileManual::showInterval);
}

void AddProfileManual::retranslate(const Translations& t) {
    // Keeps the address, not a copy: submit and showInterval read the object later, so it must
    // stay alive until the next retranslate or the end of this form.
    m_translations = &t;
    const auto& form = t.pages.profileDetails.form;
    m_title->setText(t.common.manually());
    m_close->setAccessibleName(t.common.close());
    m_close->setToolTip(t.common.close());
    m_nameLabel->setText(t.common.name());
    m_name->setPlaceholderText(form.nameHint());
    m_name->setAccessibleName(t.common.name());
    m_urlLabel->setText(t.common.url());
    m_url->setPlaceholderText(form.urlHint());
    m_url->setAccessibleName(t.common.url());
    m_autoUpdate->retranslate(t);
    m_add->setText(t.common.add());
    // The interval's text is made from the slider's value and the translations, so a new language
    // needs it built again although the slider did not move.
    showInterval();
}

QString AddProfileManual::nameError() const {
    // isVisibleTo(this) tells whether the label would show if the form did. The answer is
    // therefore right while the form itself is hidden, where isVisible() would be false.
    return m_nameError->isVisibleTo(this) ? m_nameError->text() : QString();
}

QString AddProfileManual::urlError() const {
    return m_urlError->isVisibleTo(this) ? m_urlError->text() : QString();
}

ToggleSwitch* AddProfileManual::autoUpdateSwitch() const {
    return m_autoUpdate->disableSwitch();
}

QSlider* AddProfileManual::intervalSlider() const {
    return m_autoUpdate->slider();
}

QLabel* AddProfileManual::intervalText() const {
    return m_autoUpdate->intervalText();
}

QWidget* AddProfileManual::intervalSection() const {
    return m_autoUpdate->intervalSection();
}

void AddProfileManual::showInterval() {
    // The slider is connected from the constructor on and can change before the first retranslate,
    // when there is nothing to word the interval with.
    if (m_translations)
        m_autoUpdate->showInterval(intervalSlider()->value(), *m_translations);
}

void AddProfileManual::submit() {
    if (!m_translations)
        return;
    const auto name = manual_profile_form::nameError(m_name->text(), *m_translations);
    const auto url = manual_profile_form::urlError(m_url->text(), *m_translations);
    // Both results are shown before the return below: two bad fields are marked at once, and a
    // field corrected since the last attempt loses its error even if the other one still fails.
    showError(m_name, m_nameError, name);
    showError(m_url, m_urlError, url);
    if (name || url)
        return;
    // The checks saw the URL as typed; the surrounding spaces are removed only here. The name goes
    // to overrideOf untrimmed.
    emit submitted(
        m_url->text().trimmed(),
        manual_profile_form::overrideOf(m_name->text(), autoUpdateSwitch()->isChecked(), intervalSlider()->value()));
}

} // namespace zelno

#include "moc_add_profile_manual.cpp"
