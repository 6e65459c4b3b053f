/*
 * Builds one tile per ready-made rule in the current language, and on a click adds that rule
 * through the rules notifier, then closes the overlay around the sheet. The list is read once at
 * construction and does not follow later language changes.
 */
#include "features/route_rules/view/predefined_rules_modal.h"

#include "core/localization/locale_preferences.h"
#include "core/utils/detach.h"
#include "features/route_rules/data/rules_notifier.h"
#include "ui/list_tile.h"
#include "ui/modal_overlay.h"

#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr double initialExtent = 0.6;
constexpr double maximumExtent = 0.85;

} // namespace

PredefinedRulesModal::PredefinedRulesModal(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container) {
    setObjectName(QStringLiteral("predefinedRules"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 12, 0, 12);
    rows->setSpacing(0);
    const auto translations = container.read(translationsProvider);
    // The rule names come from the translations, so until these are loaded the sheet stays empty.
    if (!translations.hasValue())
        return;
    bool first = true;
    for (const config::Rule& rule : predefinedRules(*translations.requireValue())) {
        // Lines go between tiles: three rules get two.
        if (!first) {
            auto* line = new QFrame(this);
            line->setProperty("role", QStringLiteral("divider"));
            line->setContentsMargins(16, 0, 16, 0);
            rows->addWidget(line);
        }
        first = false;
        auto* tile = new ListTile(Icon::rule, this);
        tile->hideLeading();
        tile->setTitle(QString::fromStdString(rule.name()));
        // The rule is captured by value, as the list being looped over is gone by the time of a
        // click.
        connect(tile, &QAbstractButton::clicked, this, [this, rule] {
            const auto add = [](ProviderContainer& container, config::Rule rule,
                                QPointer<PredefinedRulesModal> sheet) -> QCoro::Task<> {
                // Closing waits until the rule has been added. The sheet may be destroyed during
                // that wait, which the QPointer reveals by turning null.
                co_await container.notifier(rulesNotifierProvider).addRule(rule);
                if (sheet)
                    closeEnclosingOverlay(sheet);
            };
            detach(add(m_container, rule, this), QStringLiteral("adding a predefined rule"), m_logger);
        });
        rows->addWidget(tile);
    }
    rows->addStretch();
}

void PredefinedRulesModal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_extentsSet)
        return;
    // The flag is set once an overlay is found, so a show without one leaves the extents to be set
    // on a later show.
    if (ModalOverlay* overlay = enclosingOverlay(this)) {
        m_extentsSet = true;
        overlay->setSheetExtents(initialExtent, maximumExtent);
    }
}

} // namespace zelno

#include "moc_predefined_rules_modal.cpp"
