/*
 * Shows or hides a label by animating its opacity rather than its visibility, so the header's
 * layout never shifts. The chain status drives it: each change calls follow, which asks the
 * shownAt predicate and fades to the result, while the constructor sets the first state without a
 * fade.
 */
#include "features/chain/view/final_ip_marker.h"

#include "core/localization/locale_preferences.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/settings/data/config_options.h"
#include "ui/theme/theme_spec.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace zelno {

// m_opacity is declared before m_fade, so the effect exists when the animation takes it as its
// target.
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
    m_translations = bindTexts(container, [this](const Translations& t) { setText(t.pages.settings.chain.finalIp()); });
    m_status = container.listen(ConfigOptions::chainStatus, [this](const auto*, const auto&) { follow(true); });
    follow(false);
}

void FinalIpMarker::paintEvent(QPaintEvent*) {
    // The marker's own colour, which no theme role carries.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // Paints the text without QLabel's own painting, which would use the palette's colour.
    QPainter painter(this);
    painter.setPen(FixedColours::chainFinalIp(dark));
    painter.drawText(contentsRect(), int(alignment()), text());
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
    // Starts from the opacity reached so far: a fade interrupted at 0.4 goes on from 0.4 instead
    // of jumping to an end.
    m_fade.setStartValue(m_opacity->opacity());
    m_fade.setEndValue(target);
    m_fade.start();
}

} // namespace zelno

#include "moc_final_ip_marker.cpp"
