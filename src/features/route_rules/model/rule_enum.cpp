/*
 * Translates a rule field between its enum value, its route name, its number and name in the
 * message, its title and the check for its text. The number is computed from the enum's position
 * and the message name is read from the protobuf descriptor by that number, so both depend on the
 * order of the enum. Titles are looked up by message name and fall back to the route name.
 */
#include "features/route_rules/model/rule_enum.h"

#include "config.pb.h"
#include "core/localization/translations.h"
#include "core/utils/validators.h"

namespace zelno {

namespace {

// A new enum value needs an entry here and a larger array size. Without the entry nameOf() gives
// an empty string and ruleEnumByName() cannot find the field.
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

// Holds only while the enum follows the message's field numbers from 1 without a gap: listOrder is
// 0 and gives 1, portRange is 9 and gives 10. Inserting or moving a value shifts the number of the
// others behind it.
int tagOf(RuleEnum field) {
    return static_cast<int>(field) + 1;
}

// The descriptor answers null for a number the message lacks, so every enum value must have its
// field in config::Rule.
QString protoNameOf(RuleEnum field) {
    return QString::fromStdString(config::Rule::descriptor()->FindFieldByNumber(tagOf(field))->name());
}

QString presentOf(RuleEnum field, const Translations& t) {
    if (field == RuleEnum::listOrder || field == RuleEnum::enabled)
        return nameOf(field);
    // The catalogue keys the domain-suffix title with a trailing "e".
    const QString key = field == RuleEnum::domainSuffix ? QStringLiteral("domain_suffixe") : protoNameOf(field);
    return t.pages.settings.routing.routeRule.rule.tileTitle().value(key).value_or(nameOf(field));
}

RuleFieldCheck validatorOf(RuleEnum field, const Translations& t) {
    const auto& texts = t.pages.settings.routing.routeRule.rule;
    // Predicate and error text are captured by value, so the returned check can outlive this call;
    // it keeps the text of the language it was made in.
    const auto check = [](bool (*passes)(const QString&), QString error) -> RuleFieldCheck {
        return [passes, error](const QString& text) -> std::optional<QString> {
            if (passes(text))
                return std::nullopt;
            return error;
        };
    };
    switch (field) {
    case RuleEnum::ruleSet:
        return check(isUrl, texts.validUrl());
    case RuleEnum::processName:
        return check(isProcessName, texts.validProcessName());
    case RuleEnum::processPath:
        return check(isProcessPath, texts.validProcessPath());
    case RuleEnum::portRange:
    case RuleEnum::sourcePortRange:
        return check(isPortOrPortRange, texts.validPortRange());
    case RuleEnum::ipCidr:
    case RuleEnum::sourceIpCidr:
        return check(isIpCidr, texts.validIpCidr());
    case RuleEnum::domain:
        return check(isDomain, texts.validDomain());
    case RuleEnum::domainSuffix:
        return check(isDomainSuffix, texts.validDomainSuffix());
    // Package names, domain keywords and domain regexes end here among others. Test the result
    // before calling it: calling an empty std::function throws.
    default:
        return {};
    }
}

} // namespace zelno
