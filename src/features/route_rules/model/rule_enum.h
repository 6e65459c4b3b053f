#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace zelno {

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

} // namespace zelno
