#pragma once

#include "config.pb.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <expected>
#include <nlohmann/json.hpp>

namespace zelno {

// The encodings of the user's routing rules: the protocol-buffer wire form (the stored rule file), the proto3 JSON
// form (sent to the core, shown in rule rows), the tag-number JSON form (editor, export file) and the Base64
// payload of links and the clipboard.
class RouteRuleCodec final {
public:
    // Bounds of what is read from outside (a payload, a file), far above real rule sets: more rules, more entries in
    // one of a rule's lists (domains, addresses, names) or more bytes of JSON text are refused, before they can hold
    // the app's memory or the engine's start.
    static constexpr int maxRules = 1000;
    static constexpr int maxListEntries = 50000;
    static constexpr int maxTotalEntries = 200000;
    static constexpr qsizetype maxTextBytes = 2 * 1024 * 1024;
    // The longest payload of text within the bound: Base64 takes 4 characters for 3 bytes, and the JSON string
    // around the text at least 2 bytes.
    static constexpr qsizetype maxPayloadChars = (maxTextBytes + 2) / 3 * 4 + 4;
    // Why a longer payload is refused.
    static QString payloadTooLarge();

    static QByteArray toWire(const config::RouteRule& rules);
    static std::expected<config::RouteRule, QString> fromWire(QByteArrayView bytes);

    // Original field names, enumeration values by name, unset fields and empty lists left out.
    static nlohmann::ordered_json toProto3Json(const google::protobuf::Message& message);

    // Keys are tag numbers in ascending order; enumeration values by number.
    static nlohmann::ordered_json toTagJson(const google::protobuf::Message& message);
    // Lenient about scalars (numbers and enumeration numbers as decimal text, booleans as "true"/"false" or 1/0),
    // strict about keys: a decimal key naming no field is skipped, any other key fails.
    static std::expected<config::RouteRule, QString> routeRuleFromTagJson(const nlohmann::ordered_json& json);
    static std::expected<config::Rule, QString> ruleFromTagJson(const nlohmann::ordered_json& json);
    // The same from UTF-8 text, which must be well-formed.
    static std::expected<config::RouteRule, QString> routeRuleFromTagJsonText(QByteArrayView utf8);

    // Tag-number JSON text, quoted once more as a JSON string, as UTF-8 in standard Base64 with padding.
    static QString toPayload(const config::RouteRule& rules);
    static std::expected<config::RouteRule, QString> fromPayload(QStringView payload);
};

} // namespace zelno
