/*
 * Lays out a scroll area that fills the page body and holds one column, to which derived pages
 * append their rows through add().
 */
#include "features/settings/view/settings_list_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int kRowHeight = 56;

} // namespace

SettingsListPage::SettingsListPage(ProviderContainer& container, QString titleKey, bool canGoBack, QWidget* parent)
    : TitlePage(container, std::move(titleKey), canGoBack, parent)
    , m_list(new QWidget)
    , m_column(new QVBoxLayout(m_list)) {
    auto* scroll = new QScrollArea(body());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    m_column->setContentsMargins(8, 8, 8, 16);
    m_column->setSpacing(2);
    // This stretch stays the last item and takes up the spare height, which keeps a short list at
    // the top.
    m_column->addStretch(1);
    scroll->setWidget(m_list);
}

void SettingsListPage::addRow(QWidget* row) {
    row->setMinimumHeight(kRowHeight);
    // Inserts just above the stretch: with three rows the count is 4, so the new row goes in at
    // index 3.
    m_column->insertWidget(m_column->count() - 1, row);
}

} // namespace zelno

#include "moc_settings_list_page.cpp"
