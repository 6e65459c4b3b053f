#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <optional>

namespace zelno {

class Translations;

// The fields of a route rule, in the order of the rule's message.
enum class RuleEnum {
    listOrder,
    enabled,
    name,
    outbound,
    ruleSet,
    packageName,
    processName,
    processPath,
    network,
    portRange,
    sourcePortRange,
    protocol,
    ipCidr,
    sourceIpCidr,
    domain,
    domainSuffix,
    domainKeyword,
    domainRegex,
};

// The value's name, as route paths carry it ("portRange").
QString nameOf(RuleEnum field);
std::optional<RuleEnum> ruleEnumByName(QStringView name);
// "RuleEnum.portRange"
QString textOf(RuleEnum field);

// The field's number in the rule's message.
int tagOf(RuleEnum field);
// The field's name in the rule's message ("port_range").
QString protoNameOf(RuleEnum field);
// The field's title; list order and enabled have none and show their names.
QString presentOf(RuleEnum field, const Translations& t);

// Nothing when the text passes, else the text saying what is expected.
using RuleFieldCheck = std::function<std::optional<QString>(const QString&)>;
// An empty function for fields that take any text.
RuleFieldCheck validatorOf(RuleEnum field, const Translations& t);

} // namespace zelno
