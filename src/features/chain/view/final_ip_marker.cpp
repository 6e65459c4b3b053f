#include "features/chain/view/final_ip_marker.h"

#include "core/localization/locale_preferences.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/settings/data/config_options.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace zelno {

FinalIpMarker::FinalIpMarker(ProviderContainer& container, ShownAt shownAt, QWidget* parent)
    : QLabel(parent)
    , m_container(container)
    , m_shownAt(std::move(shownAt))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(m_opacity, "opacity") {
    setObjectName(QStringLiteral("finalIpMarker"));
    setProperty("role", QStringLiteral("labelSmall"));
    setGraphicsEffect(m_opacity);
    m_fade.setDuration(500);
    m_translations = container.listen(
        translationsProvider,
        [this](const auto*, const AsyncValue<std::shared_ptr<const Translations>>& next) {
            if (const auto* t = next.valueOrNull())
                setText((*t)->pages.settings.chain.finalIp());
        },
        true);
    m_status = container.listen(ConfigOptions::chainStatus, [this](const auto*, const auto&) { follow(true); });
    paintColour();
    follow(false);
}

void FinalIpMarker::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintColour();
}

void FinalIpMarker::paintColour() {
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor::fromRgba(ChainConst::finalIpColor(dark)));
    // Set on the label alone, so the change event it raises does not repaint again.
    if (colours != palette())
        setPalette(colours);
}

void FinalIpMarker::follow(bool animate) {
    const bool shown = m_shownAt && m_shownAt(m_container.read(ConfigOptions::chainStatus));
    setAccessibleName(shown ? text() : QString());
    const qreal target = shown ? 1.0 : 0.0;
    m_fade.stop();
    if (!animate) {
        m_opacity->setOpacity(target);
        return;
    }
    m_fade.setStartValue(m_opacity->opacity());
    m_fade.setEndValue(target);
    m_fade.start();
}

} // namespace zelno
