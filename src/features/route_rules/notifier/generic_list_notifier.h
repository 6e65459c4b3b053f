#pragma once

#include "features/route_rules/model/rule_enum.h"
#include "state/providers.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace zelno {

// One list field of the rule being edited, while its list page is open.
struct GenericListKey {
    std::optional<int> orderId;
    RuleEnum field;

    bool operator==(const GenericListKey&) const = default;
};

QString textOf(const GenericListKey& key);

// The values of one list field of `ruleNotifierProvider(orderId)`, read from the edited rule once; every change
// writes the whole list back into it. A value the list already holds is refused with a toast.
class GenericListNotifier : public Notifier<QStringList, GenericListKey> {
public:
    QStringList build(Ref& ref) override;

    void add(const std::optional<QString>& value);
    void update(int index, const std::optional<QString>& value);
    void remove(int index);
    void reset();

private:
    bool isValid(const std::optional<QString>& value);
    void save(QStringList values);
};

ZELNO_STATE_INSTANCES(extern, QStringList)
inline const auto genericListNotifierProvider =
    NotifierProvider<GenericListNotifier>::family<GenericListKey>("genericListNotifierProvider").autoDispose();

} // namespace zelno

template <> struct std::hash<zelno::GenericListKey> {
    std::size_t operator()(const zelno::GenericListKey& key) const noexcept {
        return (key.orderId ? std::hash<int>{}(*key.orderId) + 1 : 0) * 31 + static_cast<std::size_t>(key.field);
    }
};
