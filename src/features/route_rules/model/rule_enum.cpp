#include "features/route_rules/model/rule_enum.h"

namespace zelno {

namespace {

constexpr std::array<std::pair<RuleEnum, const char16_t*>, 18> names{{
    {RuleEnum::listOrder, u"listOrder"},
    {RuleEnum::enabled, u"enabled"},
    {RuleEnum::name, u"name"},
    {RuleEnum::outbound, u"outbound"},
    {RuleEnum::ruleSet, u"ruleSet"},
    {RuleEnum::packageName, u"packageName"},
    {RuleEnum::processName, u"processName"},
    {RuleEnum::processPath, u"processPath"},
    {RuleEnum::network, u"network"},
    {RuleEnum::portRange, u"portRange"},
    {RuleEnum::sourcePortRange, u"sourcePortRange"},
    {RuleEnum::protocol, u"protocol"},
    {RuleEnum::ipCidr, u"ipCidr"},
    {RuleEnum::sourceIpCidr, u"sourceIpCidr"},
    {RuleEnum::domain, u"domain"},
    {RuleEnum::domainSuffix, u"domainSuffix"},
    {RuleEnum::domainKeyword, u"domainKeyword"},
    {RuleEnum::domainRegex, u"domainRegex"},
}};

} // namespace

QString nameOf(RuleEnum field) {
    for (const auto& [value, name] : names) {
        if (value == field)
            return QString::fromUtf16(name);
    }
    return {};
}

std::optional<RuleEnum> ruleEnumByName(QStringView name) {
    for (const auto& [value, text] : names) {
        if (name == QStringView(text))
            return value;
    }
    return std::nullopt;
}

QString textOf(RuleEnum field) {
    return QStringLiteral("RuleEnum.") + nameOf(field);
}

} // namespace zelno
