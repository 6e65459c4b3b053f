/*
 * Builds one station of the chain page: a header on top, then an arrow running beside a column
 * with the description and the option rows. The constructor lays out the fixed parts once and ties
 * the description to the translations; setRows can then be called again and again to exchange the
 * rows under it.
 */
#include "features/chain/view/chain_timeline.h"

#include "core/localization/locale_preferences.h"
#include "features/chain/view/chain_timeline_arrow.h"
#include "features/chain/view/chain_timeline_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelno {

ChainTimeline::ChainTimeline(ProviderContainer& container, ChainTimelineLevel level, QWidget* parent)
    : QWidget(parent)
    , m_level(level)
    , m_message(new QLabel)
    , m_rows(new QVBoxLayout) {
    // Keeps what follows the first dot of the level's text form, so a form ending in ".app" gives
    // "appTimeline".
    setObjectName(textOf(level).section(u'.', 1) + QStringLiteral("Timeline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ChainTimelineHeader(container, level));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new ChainTimelineArrow(hasArrowHead(level)));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 8, 0, 12);
    m_message->setWordWrap(true);
    m_message->setProperty("role", QStringLiteral("bodySmall"));
    m_message->setForegroundRole(QPalette::PlaceholderText);
    // The main profile's station hides its description, though the text is still bound below.
    m_message->setVisible(level != ChainTimelineLevel::mainProfile);
    body->addWidget(m_message);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    body->addLayout(m_rows);
    row->addLayout(body, 1);
    column->addLayout(row);
    m_translations =
        bindTexts(container, [this](const Translations& t) { m_message->setText(present(m_level, t).msg); });
}

// The layout parents the rows to this widget and the next call deletes them, so pass new widgets
// each time: a row kept from the last call would be gone before it was added again. An empty list
// just clears the station.
void ChainTimeline::setRows(const std::vector<QWidget*>& rows) {
    for (QWidget* shown : m_shown)
        delete shown;
    m_shown = rows;
    for (QWidget* row : rows) {
        row->setMinimumHeight(48);
        m_rows->addWidget(row);
    }
}

} // namespace zelno

#include "moc_chain_timeline.cpp"
