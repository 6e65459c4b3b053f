/*
 * Builds the switch row and the interval section below it, and animates that section as the switch
 * turns. A turn runs foldInterval, which drives the section's maximum height; setIntervalShown
 * instead cuts off a running fold and jumps to the end state. Moves of the slider are not handled
 * here: showInterval only renders the hours it is given, so whoever listens to the slider has to
 * call it. The labels stay empty until retranslate and showInterval have run.
 */
#include "features/profile/view/auto_update_controls.h"

#include "core/localization/translations.h"
#include "features/profile/model/update_interval_text.h"
#include "ui/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSlider>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int kMaxIntervalHours = 96;
constexpr int kFoldMs = 300;

} // namespace

AutoUpdateControls::AutoUpdateControls(QWidget* parent)
    : QWidget(parent)
    , m_disableLabel(new QLabel(this))
    , m_disable(new ToggleSwitch(this))
    , m_section(new QWidget(this))
    , m_intervalLabel(new QLabel(m_section))
    , m_intervalText(new QLabel(m_section))
    , m_slider(new QSlider(Qt::Horizontal, m_section))
    , m_fold(new QPropertyAnimation(m_section, "maximumHeight", this)) {
    m_disable->setObjectName(QStringLiteral("disableAutoUpdateSwitch"));
    m_disableLabel->setProperty("role", QStringLiteral("body"));
    m_disableLabel->setBuddy(m_disable);
    m_intervalLabel->setProperty("role", QStringLiteral("body"));
    m_intervalText->setProperty("role", QStringLiteral("body"));
    m_intervalText->setObjectName(QStringLiteral("intervalText"));
    m_slider->setObjectName(QStringLiteral("intervalSlider"));
    m_slider->setRange(0, kMaxIntervalHours);
    m_slider->setSingleStep(1);
    // A page step is one day, so four of them cross the range from 0 to 96.
    m_slider->setPageStep(24);
    m_slider->installEventFilter(this);
    m_fold->setDuration(kFoldMs);
    m_fold->setEasingCurve(QEasingCurve::InOutCubic);

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(m_disableLabel, 1);
    switchRow->addWidget(m_disable);
    auto* divider = new QFrame(m_section);
    divider->setProperty("role", QStringLiteral("divider"));
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_intervalLabel, 1);
    intervalRow->addWidget(m_intervalText);
    auto* section = new QVBoxLayout(m_section);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    section->addWidget(divider);
    section->addLayout(intervalRow);
    section->addWidget(m_slider);
    m_section->setMaximumHeight(QWIDGETSIZE_MAX);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(switchRow);
    column->addWidget(m_section);

    // The switch is on when updates are disabled, so its state is inverted to tell whether the
    // interval shows.
    connect(m_disable, &ToggleSwitch::toggled, this, [this](bool disabled) { foldInterval(!disabled); });
}

void AutoUpdateControls::retranslate(const Translations& t) {
    const auto& form = t.pages.profileDetails.form;
    m_disableLabel->setText(form.disableAutoUpdate());
    m_disable->setAccessibleName(form.disableAutoUpdate());
    m_intervalLabel->setText(form.autoUpdateInterval());
    m_slider->setAccessibleName(form.autoUpdateInterval());
}

void AutoUpdateControls::showInterval(qint64 hours, const Translations& t) {
    const QString text = updateIntervalText(static_cast<int>(hours), t);
    m_intervalText->setText(text);
    m_slider->setToolTip(QString::number(hours));
    m_slider->setAccessibleDescription(text);
}

void AutoUpdateControls::setIntervalShown(bool shown) {
    // Stopping midway emits no finished signal, so the height cap the fold left behind has to be
    // lifted here.
    m_fold->stop();
    m_section->setMaximumHeight(QWIDGETSIZE_MAX);
    m_section->setVisible(shown);
}

void AutoUpdateControls::foldInterval(bool shown) {
    m_fold->stop();
    const int full = m_section->sizeHint().height();
    // Starts from the present height, so a fold reversed at 40 of 80 goes on from 40. A section
    // stretched to 120 starts at 80, its full height. Visibility is read before show() below
    // changes it.
    m_fold->setStartValue(std::min(m_section->isVisible() ? m_section->height() : 0, full));
    m_fold->setEndValue(shown ? full : 0);
    if (shown)
        m_section->show();
    // Each finished handler holds its own `shown`; without this, handlers of earlier turns would
    // run again at the end of this one.
    disconnect(m_fold, &QPropertyAnimation::finished, nullptr, nullptr);
    connect(m_fold, &QPropertyAnimation::finished, this, [this, shown] {
        m_section->setVisible(shown);
        // The cap goes once the section is open, so it can grow later, for instance with longer
        // texts.
        if (shown)
            m_section->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    m_fold->start();
}

bool AutoUpdateControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_slider && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Left and Right still reach the slider and change its value.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zelno

#include "moc_auto_update_controls.cpp"
