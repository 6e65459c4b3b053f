/*
 * Edits one list field of a rule as plain strings. build() takes the field out of the rule's
 * tag-number form; add, update and remove change a copy of the state and pass it to save(), which
 * sets it here and hands the whole list to the notifier of the edited rule. The stored rule list
 * is not touched until that notifier saves.
 */
#include "features/route_rules/notifier/generic_list_notifier.h"

#include "core/notification/in_app_notification_controller.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "singbox/model/route_rule_codec.h"

namespace zelno {

// Order 3 with the port range gives "(3, RuleEnum.portRange)"; a new rule has "null" in place of
// the number.
QString textOf(const GenericListKey& key) {
    return QStringLiteral("(") + (key.orderId ? QString::number(*key.orderId) : QStringLiteral("null")) +
           QStringLiteral(", ") + textOf(key.field) + u')';
}

QStringList GenericListNotifier::build(Ref& ref) {
    const nlohmann::ordered_json map = RouteRuleCodec::toTagJson(ref.read(ruleNotifierProvider(arg().orderId)));
    const auto found = map.find(std::to_string(tagOf(arg().field)));
    QStringList values;
    // A field missing from the form, or one that is not a list there, gives an empty list.
    if (found == map.end() || !found->is_array())
        return values;
    for (const auto& value : *found)
        values << (value.is_string() ? QString::fromStdString(value.get<std::string>())
                                     : QString::fromStdString(value.dump()));
    return values;
}

bool GenericListNotifier::isValid(const std::optional<QString>& value) {
    if (!value)
        return false;
    // The comparison is case-sensitive: "a.com" and "A.com" are two values.
    if (state().contains(*value)) {
        // Fixed English in every language, as the catalogue has no text for it.
        ref().read(inAppNotificationControllerProvider)->showErrorToast(QStringLiteral("Value is exist"));
        return false;
    }
    return true;
}

void GenericListNotifier::add(const std::optional<QString>& value) {
    if (!isValid(value))
        return;
    QStringList values = state();
    values << *value;
    save(std::move(values));
}

void GenericListNotifier::update(int index, const std::optional<QString>& value) {
    if (!isValid(value) || index < 0 || index >= state().size())
        return;
    QStringList values = state();
    values[index] = *value;
    save(std::move(values));
}

void GenericListNotifier::remove(int index) {
    if (index < 0 || index >= state().size())
        return;
    QStringList values = state();
    values.removeAt(index);
    save(std::move(values));
}

void GenericListNotifier::reset() {
    save({});
}

void GenericListNotifier::save(QStringList values) {
    setState(values);
    // Passed as the QStringList alternative, which becomes a JSON array under the field's number.
    // The call throws when the codec refuses the resulting rule.
    ref().notifier(ruleNotifierProvider(arg().orderId)).update(arg().field, values);
}

} // namespace zelno

ZELNO_STATE_INSTANCES(, QStringList)
