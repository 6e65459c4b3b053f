#pragma once

#include "config.pb.h"
#include "features/route_rules/model/route_rule_values.h"
#include "state/providers.h"

#include <QString>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// The user's route rules in display order, kept in the rule file "route_rule.proto" of the base directory, and their
// exchange as a JSON file, a clipboard link and a deep link. `list_order` is a rule's identity: changes renumber by
// position, imports are renumbered in the order of the numbers they bring.
//
// Every change sets the new state before it writes; one thread writes the whole file atomically, taking the writes
// in order, so two changes never write at the same time, the last list lands last and the file always holds a
// whole list. A failed write of a change reaches
// the caller. Imports and exports never throw: they answer false and say why in a toast; a failed import changes
// neither the list nor the file.
class RulesNotifier : public Notifier<std::vector<config::Rule>> {
public:
    std::vector<config::Rule> build(Ref& ref) override;

    // Appends `rule` enabled, numbered after the rules already there.
    QCoro::Task<> addRule(config::Rule rule);
    // Replaces the first rule with the same `list_order`; without one nothing changes.
    QCoro::Task<> updateRule(config::Rule rule);
    QCoro::Task<> deleteRule(quint32 listOrder);
    QCoro::Task<> updateEnabled(bool enabled, quint32 listOrder);
    // `newIndex` counts positions before the removal, as list views report a drop.
    QCoro::Task<> reorder(int oldIndex, int newIndex);
    // Deletes the rule file and empties the list; without a file nothing happens.
    QCoro::Task<> resetRules();

    // Asks the user first.
    QCoro::Task<bool> importRulesFromDeepLink(QString payload);
    QCoro::Task<bool> importRulesFromClipboard();
    QCoro::Task<bool> importRulesFromJsonFile();
    // Replaces every rule with those of the payload; throws when it cannot be read.
    QCoro::Task<bool> importRules(QString payload);
    QCoro::Task<bool> exportJsonToClipboard();
    QCoro::Task<bool> saveRulesAsJsonFile();

    const QString& file() const { return m_file; }

private:
    // Sets the state and writes it.
    QCoro::Task<> store(std::vector<config::Rule> rules);
    QCoro::Task<> writeFile(const std::vector<config::Rule>& rules) const;
    // Writes first: the state changes only when the file did.
    QCoro::Task<> replaceAll(std::vector<config::Rule> rules);

    QString m_file;
};

ZELNO_STATE_INSTANCES(extern, std::vector<config::Rule>)
ZELNO_NOTIFIER_PROVIDER_INSTANCES(extern, RulesNotifier)
inline const auto rulesNotifierProvider = NotifierProvider<RulesNotifier>("rulesNotifierProvider").autoDispose();

} // namespace zelno
