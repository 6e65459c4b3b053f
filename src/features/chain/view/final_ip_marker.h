#pragma once

#include "singbox/model/chain_status.h"
#include "state/providers.h"
#include "ui/text_binding.h"

#include <QLabel>
#include <QPropertyAnimation>

class QGraphicsOpacityEffect;

namespace zelno {

class Translations;

// The "Final IP" text at the station whose address destinations see; it fades in and out over 500 ms as the chain
// status moves it. `shownAt` says, for a chain status, whether it stands here (none: always transparent, holding its
// place only).
class FinalIpMarker final : public QLabel {
    Q_OBJECT

public:
    using ShownAt = std::function<bool(ChainStatus status)>;

    FinalIpMarker(ProviderContainer& container, ShownAt shownAt, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool animate);

    ProviderContainer& m_container;
    ShownAt m_shownAt;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation m_fade;
    TextBinding m_translations;
    ProviderSubscription<ChainStatus> m_status;
};

} // namespace zelno
