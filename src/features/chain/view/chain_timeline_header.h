#pragma once

#include "features/chain/model/chain_timeline_level.h"
#include "state/providers.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"

#include <QWidget>

class QLabel;

namespace zelno {

class Translations;

// The bar that names a chain station: its icon, its title, the "Final IP" marker and, for the two chain levels,
// their mode chip.
class ChainTimelineHeader final : public QWidget {
    Q_OBJECT

public:
    ChainTimelineHeader(ProviderContainer& container, ChainTimelineLevel level, QWidget* parent = nullptr);

    static Icon iconOf(ChainTimelineLevel level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChainTimelineLevel m_level;
    QLabel* m_icon;
    QLabel* m_title;
    TextBinding m_translations;
};

} // namespace zelno
