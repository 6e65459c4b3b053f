#include "features/profile/view/add_profile_manual.h"

#include "core/localization/translations.h"
#include "features/profile/model/manual_profile_form.h"
#include "features/profile/model/update_interval_text.h"
#include "ui/theme/icons.h"
#include "ui/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int kMaxIntervalHours = 96;
constexpr int kSectionAnimationMs = 300;

QLabel* fieldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("role", QStringLiteral("secondary"));
    return label;
}

QLabel* errorLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("role", QStringLiteral("error"));
    label->hide();
    return label;
}

void showError(QLineEdit* field, QLabel* label, const std::optional<QString>& error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
    field->setProperty("invalid", error.has_value());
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
    , m_disableAutoUpdateLabel(new QLabel(this))
    , m_disableAutoUpdate(new ToggleSwitch(this))
    , m_intervalSection(new QWidget(this))
    , m_intervalLabel(new QLabel(m_intervalSection))
    , m_intervalText(new QLabel(m_intervalSection))
    , m_interval(new QSlider(Qt::Horizontal, m_intervalSection))
    , m_intervalAnimation(new QPropertyAnimation(m_intervalSection, "maximumHeight", this))
    , m_add(new QPushButton(this)) {
    m_title->setProperty("role", QStringLiteral("headline"));
    m_close->setObjectName(QStringLiteral("manualCloseButton"));
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(24, 24));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(Icons::icon(Icon::close, palette().color(QPalette::WindowText)));
    m_name->setObjectName(QStringLiteral("manualNameField"));
    m_url->setObjectName(QStringLiteral("manualUrlField"));
    m_disableAutoUpdate->setObjectName(QStringLiteral("disableAutoUpdateSwitch"));
    m_disableAutoUpdateLabel->setProperty("role", QStringLiteral("body"));
    m_disableAutoUpdateLabel->setBuddy(m_disableAutoUpdate);
    m_intervalLabel->setProperty("role", QStringLiteral("body"));
    m_intervalText->setProperty("role", QStringLiteral("body"));
    m_intervalText->setObjectName(QStringLiteral("intervalText"));
    m_interval->setObjectName(QStringLiteral("intervalSlider"));
    m_interval->setRange(0, kMaxIntervalHours);
    m_interval->setSingleStep(1);
    m_interval->setPageStep(24);
    m_interval->installEventFilter(this);
    m_add->setObjectName(QStringLiteral("manualAddButton"));
    m_add->setProperty("variant", QStringLiteral("filled"));
    m_add->setCursor(Qt::PointingHandCursor);

    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(m_disableAutoUpdateLabel, 1);
    switchRow->addWidget(m_disableAutoUpdate);

    auto* divider = new QFrame(m_intervalSection);
    divider->setProperty("role", QStringLiteral("divider"));
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_intervalLabel, 1);
    intervalRow->addWidget(m_intervalText);
    auto* section = new QVBoxLayout(m_intervalSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    section->addWidget(divider);
    section->addLayout(intervalRow);
    section->addWidget(m_interval);
    m_intervalSection->setMaximumHeight(QWIDGETSIZE_MAX);
    m_intervalAnimation->setDuration(kSectionAnimationMs);
    m_intervalAnimation->setEasingCurve(QEasingCurve::InOutCubic);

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
    column->addLayout(switchRow);
    column->addWidget(m_intervalSection);
    column->addSpacing(12);
    column->addWidget(m_add);
    column->addStretch(1);

    connect(m_close, &QToolButton::clicked, this, &AddProfileManual::closeRequested);
    connect(m_add, &QPushButton::clicked, this, &AddProfileManual::submit);
    connect(m_interval, &QSlider::valueChanged, this, &AddProfileManual::showInterval);
    connect(m_disableAutoUpdate, &ToggleSwitch::toggled, this,
            [this](bool disabled) { showIntervalSection(!disabled); });
}

void AddProfileManual::retranslate(const Translations& t) {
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
    m_disableAutoUpdateLabel->setText(form.disableAutoUpdate());
    m_disableAutoUpdate->setAccessibleName(form.disableAutoUpdate());
    m_intervalLabel->setText(form.autoUpdateInterval());
    m_interval->setAccessibleName(form.autoUpdateInterval());
    m_add->setText(t.common.add());
    showInterval();
}

QString AddProfileManual::nameError() const {
    return m_nameError->isVisibleTo(this) ? m_nameError->text() : QString();
}

QString AddProfileManual::urlError() const {
    return m_urlError->isVisibleTo(this) ? m_urlError->text() : QString();
}

void AddProfileManual::showInterval() {
    if (!m_translations)
        return;
    const QString text = updateIntervalText(m_interval->value(), *m_translations);
    m_intervalText->setText(text);
    m_interval->setToolTip(QString::number(m_interval->value()));
    m_interval->setAccessibleDescription(text);
}

void AddProfileManual::showIntervalSection(bool shown) {
    m_intervalAnimation->stop();
    const int full = m_intervalSection->sizeHint().height();
    m_intervalAnimation->setStartValue(std::min(m_intervalSection->height(), full));
    m_intervalAnimation->setEndValue(shown ? full : 0);
    if (shown)
        m_intervalSection->show();
    disconnect(m_intervalAnimation, &QPropertyAnimation::finished, nullptr, nullptr);
    connect(m_intervalAnimation, &QPropertyAnimation::finished, this, [this, shown] {
        m_intervalSection->setVisible(shown);
        if (shown)
            m_intervalSection->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    m_intervalAnimation->start();
}

void AddProfileManual::submit() {
    if (!m_translations)
        return;
    const auto name = manual_profile_form::nameError(m_name->text(), *m_translations);
    const auto url = manual_profile_form::urlError(m_url->text(), *m_translations);
    showError(m_name, m_nameError, name);
    showError(m_url, m_urlError, url);
    if (name || url)
        return;
    emit submitted(m_url->text().trimmed(), manual_profile_form::overrideOf(
                                                m_name->text(), m_disableAutoUpdate->isChecked(), m_interval->value()));
}

bool AddProfileManual::eventFilter(QObject* watched, QEvent* event) {
    // Up and down move between the form's controls instead of nudging the slider.
    if (watched == m_interval && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zelno
