/*
 * Binds a bare switch to a stored true/false preference. The subscription paints the switch from
 * the stored value, while a click only starts a write; the switch moves when the new value comes
 * back through the subscription.
 */
#include "features/settings/view/switch_preference_widget.h"

#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "ui/toggle_switch.h"

#include <QHBoxLayout>

namespace zelno {

SwitchPreferenceWidget::SwitchPreferenceWidget(ProviderContainer& container, const Preference& preference,
                                               QWidget* parent)
    : QWidget(parent)
    , m_switch(new ToggleSwitch) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switch);
    m_switch->setAccessibleName(preference.name());
    m_value = container.listen(
        preference, [this](const bool*, const bool& on) { m_switch->showState(on); }, true);
    connect(m_switch, &QAbstractButton::clicked, this, [this, &container, &preference] {
        const bool stored = container.read(preference);
        // The switch moves with the stored value, not ahead of it.
        m_switch->showState(stored);
        // With false stored, a first click asks for true. A second click before that write ends
        // asks for false, although false is still what is stored.
        const bool next = m_presses.next(stored);
        detach(m_presses.asking(next, container.notifier(preference).update(next)),
               QStringLiteral("switching ") + preference.name(), Logger::forType<SwitchPreferenceWidget>());
    });
}

} // namespace zelno

#include "moc_switch_preference_widget.cpp"
