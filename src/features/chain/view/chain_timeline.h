#pragma once

#include "features/chain/model/chain_timeline_level.h"
#include "state/providers.h"
#include "ui/text_binding.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace zelno {

class Translations;

// One station of the chain page: its header, then beside the arrow to the next station its description and the
// option rows the page puts under it.
class ChainTimeline final : public QWidget {
    Q_OBJECT

public:
    ChainTimeline(ProviderContainer& container, ChainTimelineLevel level, QWidget* parent = nullptr);

    // Replaces the option rows.
    void setRows(const std::vector<QWidget*>& rows);

private:
    ChainTimelineLevel m_level;
    QLabel* m_message;
    QVBoxLayout* m_rows;
    std::vector<QWidget*> m_shown;
    TextBinding m_translations;
};

} // namespace zelno
