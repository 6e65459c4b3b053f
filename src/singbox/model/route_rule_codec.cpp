/*
 * Converts route rules between protobuf messages and four outside forms: wire bytes, proto3 JSON,
 * JSON keyed by field number, and a Base64 payload. The field-number form works through protobuf
 * reflection: toTagJson and elementJson recurse on the way out, mergeTagJson and putValue on the
 * way in. A payload is that JSON as text, quoted as a JSON string and then encoded, and
 * fromPayload undoes those layers in reverse. Bad input comes back as an error text; inside the
 * merge it travels as a TagJsonError, which fromTagJson catches.
 */
#include "singbox/model/route_rule_codec.h"

#include "core/utils/bounded_json.h"

#include <QStringDecoder>
#include <charconv>
#include <google/protobuf/util/json_util.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Carries a message out of the nested merge calls, so that they need not pass a result back
// through each level.
struct TagJsonError {
    QString message;
};

// Names the field by number and name, so the problem text must read on from there, as in "is not a
// string".
[[noreturn]] void fail(const FieldDescriptor* field, const char* problem) {
    throw TagJsonError{QStringLiteral("field %1 (%2) %3")
                           .arg(field->number())
                           .arg(QString::fromStdString(field->name()), QString::fromLatin1(problem))};
}

// A sign, a space or an empty key fails this test, so "-1" is refused as a key although
// integerFromText would parse it.
bool isDecimal(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whole-text integer parse; nothing when the text is not an integer or does not fit.
std::optional<qint64> integerFromText(const std::string& text) {
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12a" parses as 12 with end
    // short of the text; comparing end rejects it. Overflow is reported through error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<qint64> integerOf(const Json& value) {
    // Comes first because the library's integer test is also true for unsigned numbers, and those
    // above the signed maximum must not be cast.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    // Integers written as text are accepted too, so "443" and 443 give the same number.
    if (value.is_string())
        return integerFromText(value.get_ref<const std::string&>());
    return std::nullopt;
}

// Turns one value of a field into JSON; index matters only for repeated fields. Nested messages go
// back through toTagJson. The types handled here are the ones putValue reads, so support for a new
// type needs a case in both.
Json elementJson(const Message& message, const FieldDescriptor* field, int index) {
    const Reflection* reflection = message.GetReflection();
    const bool repeated = field->is_repeated();
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_UINT32:
        return repeated ? reflection->GetRepeatedUInt32(message, field, index) : reflection->GetUInt32(message, field);
    case FieldDescriptor::CPPTYPE_BOOL:
        return repeated ? reflection->GetRepeatedBool(message, field, index) : reflection->GetBool(message, field);
    case FieldDescriptor::CPPTYPE_STRING:
        return repeated ? reflection->GetRepeatedString(message, field, index) : reflection->GetString(message, field);
    case FieldDescriptor::CPPTYPE_ENUM:
        // Enumerations are written as their number, not their name, which is also what putValue
        // expects.
        return repeated ? reflection->GetRepeatedEnumValue(message, field, index)
                        : reflection->GetEnumValue(message, field);
    case FieldDescriptor::CPPTYPE_MESSAGE:
        return RouteRuleCodec::toTagJson(repeated ? reflection->GetRepeatedMessage(message, field, index)
                                                  : reflection->GetMessage(message, field));
    default:
        throw std::logic_error("route-rule message with a field type the tag-number form does not carry");
    }
}

// Declared early because putValue and mergeTagJson call each other for nested messages.
void mergeTagJson(const Json& json, Message* message);

// Sets a singular field or appends to a repeated one. An enumeration number naming no value leaves it out.
void putValue(const Json& value, Message* message, const FieldDescriptor* field) {
    const Reflection* reflection = message->GetReflection();
    const bool repeated = field->is_repeated();
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_UINT32: {
        // A float is refused even when whole, so 5.0 fails where 5 and "5" pass.
        if (value.is_number_float())
            fail(field, "is not an integer");
        const auto number = integerOf(value);
        // The value is held in 64 bits until here, so -1 and 4294967296 are caught rather than
        // wrapped by the cast.
        if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max())
            fail(field, "is not an unsigned 32-bit integer");
        const auto unsignedNumber = static_cast<quint32>(*number);
        repeated ? reflection->AddUInt32(message, field, unsignedNumber)
                 : reflection->SetUInt32(message, field, unsignedNumber);
        return;
    }
    case FieldDescriptor::CPPTYPE_BOOL: {
        // Accepts a JSON boolean, the texts "true" and "false", or the numbers 1 and 0. Other
        // values, including the text "1", are errors.
        bool flag = false;
        if (value.is_boolean())
            flag = value.get<bool>();
        else if (value == "true" || value == 1)
            flag = true;
        else if (value == "false" || value == 0)
            flag = false;
        else
            fail(field, "is not a boolean");
        repeated ? reflection->AddBool(message, field, flag) : reflection->SetBool(message, field, flag);
        return;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        if (!value.is_string())
            fail(field, "is not a string");
        const auto& text = value.get_ref<const std::string&>();
        repeated ? reflection->AddString(message, field, text) : reflection->SetString(message, field, text);
        return;
    }
    case FieldDescriptor::CPPTYPE_ENUM: {
        if (value.is_number_float())
            fail(field, "is not an enumeration number");
        const auto number = integerOf(value);
        if (!number)
            fail(field, "is not an enumeration number");
        // The range test has to come before the cast: 4294967296 cut to 32 bits would become 0 and
        // could pass for a real value. Returning here leaves a singular field unset and makes a
        // repeated one shorter than its input list.
        if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max() ||
            field->enum_type()->FindValueByNumber(static_cast<int>(*number)) == nullptr)
            return;
        repeated ? reflection->AddEnumValue(message, field, static_cast<int>(*number))
                 : reflection->SetEnumValue(message, field, static_cast<int>(*number));
        return;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
        if (!value.is_object())
            fail(field, "is not an object");
        // AddMessage appends a new element to fill, while MutableMessage returns the one nested
        // message, creating it if needed; the parent owns both.
        mergeTagJson(value,
                     repeated ? reflection->AddMessage(message, field) : reflection->MutableMessage(message, field));
        return;
    default:
        fail(field, "has a type the tag-number form does not carry");
    }
}

// Copies each member of a JSON object into the message field with that number. A key that is not
// decimal fails the whole input, but a number the message does not define is skipped, value and
// all. Fields not mentioned keep what the message already had.
void mergeTagJson(const Json& json, Message* message) {
    if (!json.is_object())
        throw TagJsonError{QStringLiteral("expected a JSON object")};
    const auto* descriptor = message->GetDescriptor();
    for (const auto& [key, value] : json.items()) {
        if (!isDecimal(key))
            throw TagJsonError{QStringLiteral("key \"%1\" is not a field number").arg(QString::fromStdString(key))};
        // A digit string too long for 64 bits gives no number and, like one above the int range,
        // is treated as an unknown field.
        const auto number = integerFromText(key);
        const FieldDescriptor* field = number && *number <= std::numeric_limits<int>::max()
                                           ? descriptor->FindFieldByNumber(static_cast<int>(*number))
                                           : nullptr;
        if (field == nullptr)
            continue;
        if (!field->is_repeated()) {
            putValue(value, message, field);
            continue;
        }
        // A repeated field needs a list even for one entry; a bare value or null is an error.
        if (!value.is_array())
            fail(field, "is not a list");
        // Lists of messages get the rule limit, and lists of plain values the entry limit.
        const bool ofRules = field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
        const int limit = ofRules ? RouteRuleCodec::maxRules : RouteRuleCodec::maxListEntries;
        // Tested before the loop, so an oversized list is refused with none of its elements added.
        if (value.size() > static_cast<std::size_t>(limit))
            throw TagJsonError{QStringLiteral("field %1 (%2) has %3 entries, more than the %4 allowed")
                                   .arg(field->number())
                                   .arg(QString::fromStdString(field->name()))
                                   .arg(value.size())
                                   .arg(limit)};
        for (const auto& element : value)
            putValue(element, message, field);
    }
}

// Starts from an empty message and returns it only if the whole merge succeeds; after an error the
// partly filled message is dropped.
template <typename M> std::expected<M, QString> fromTagJson(const Json& json) {
    M message;
    try {
        mergeTagJson(json, &message);
    } catch (const TagJsonError& error) {
        return std::unexpected(error.message);
    }
    return message;
}

bool isWellFormedUtf8(QByteArrayView bytes) {
    // Stateless mode treats a sequence cut off at the end of the input as an error instead of
    // keeping it for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError means something only after
    // this line, even though the text itself is not used.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

std::expected<Json, QString> parseJsonText(QByteArrayView utf8) {
    // The cheap size test runs first, so oversized input is neither decoded nor parsed. The error
    // texts have no subject, because fromPayload puts "payload is " in front of them.
    if (utf8.size() > RouteRuleCodec::maxTextBytes)
        return std::unexpected(QStringLiteral("larger than %1 bytes").arg(RouteRuleCodec::maxTextBytes));
    if (!isWellFormedUtf8(utf8))
        return std::unexpected(QStringLiteral("not well-formed UTF-8"));
    auto json = parseBoundedJson<Json>(std::string_view(utf8.data(), static_cast<std::size_t>(utf8.size())));
    if (!json)
        return std::unexpected(QStringLiteral("not valid JSON ") + QString::fromStdString(json.error()));
    return std::move(*json);
}

} // namespace

QByteArray RouteRuleCodec::toWire(const config::RouteRule& rules) {
    const std::string bytes = rules.SerializeAsString();
    // Copies the bytes with an explicit length, since the wire form may contain zero bytes.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Empty input is valid and gives a message with no rules, because that is how protobuf writes a
// message with nothing set. The size is passed as an int, so the caller must keep the input within
// that range.
std::expected<config::RouteRule, QString> RouteRuleCodec::fromWire(QByteArrayView bytes) {
    config::RouteRule rules;
    if (!rules.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
        return std::unexpected(QStringLiteral("not a valid route-rule message"));
    return rules;
}

Json RouteRuleCodec::toProto3Json(const Message& message) {
    // A message with every field at its default prints as {}: no rules, the usual case at start, need no printer,
    // whose first use builds a type resolver over the whole descriptor pool.
    if (message.ByteSizeLong() == 0)
        return Json::object();
    google::protobuf::util::JsonPrintOptions options;
    // Keeps the field names as the schema spells them; the printer would otherwise turn them into
    // lowerCamelCase.
    options.preserve_proto_field_names = true;
    std::string text;
    const auto status = google::protobuf::util::MessageToJsonString(message, &text, options);
    // Failure to print throws rather than returning an error, unlike the reading functions here.
    if (!status.ok())
        throw std::runtime_error("route rules could not be written as JSON: " + status.ToString());
    return Json::parse(text);
}

// Builds an object whose keys are field numbers as text. Fields without a value are left out, so
// an empty message gives {}, and a singular boolean in field 3 set to true gives {"3":true}.
// Repeated fields are written as lists even with a single entry.
Json RouteRuleCodec::toTagJson(const Message& message) {
    std::vector<const FieldDescriptor*> fields;
    // Lists the fields that hold a value, in ascending tag order.
    message.GetReflection()->ListFields(message, &fields);
    Json json = Json::object();
    for (const FieldDescriptor* field : fields) {
        const std::string key = std::to_string(field->number());
        if (!field->is_repeated()) {
            json[key] = elementJson(message, field, 0);
            continue;
        }
        Json list = Json::array();
        const int size = message.GetReflection()->FieldSize(message, field);
        for (int index = 0; index < size; ++index)
            list.push_back(elementJson(message, field, index));
        json[key] = std::move(list);
    }
    return json;
}

std::expected<config::RouteRule, QString> RouteRuleCodec::routeRuleFromTagJson(const Json& json) {
    // The entries of every rule's lists together, counted before any of them is copied.
    std::size_t entries = 0;
    // Key "1" is the field number of the rule list. Input of another shape is passed over here
    // without an error, because the merge below reports it with a proper message.
    const auto rules = json.is_object() ? json.find("1") : json.end();
    if (json.is_object() && rules != json.end() && rules->is_array()) {
        for (const Json& rule : *rules) {
            if (!rule.is_object())
                continue;
            for (const auto& [key, value] : rule.items())
                entries += value.is_array() ? value.size() : 0;
        }
    }
    if (entries > static_cast<std::size_t>(maxTotalEntries))
        return std::unexpected(QStringLiteral("the rules hold %1 list entries, more than the %2 allowed")
                                   .arg(entries)
                                   .arg(maxTotalEntries));
    return fromTagJson<config::RouteRule>(json);
}

// Reads a lone rule through the same merge, with its limit on each list but without the total
// count taken above.
std::expected<config::Rule, QString> RouteRuleCodec::ruleFromTagJson(const Json& json) {
    return fromTagJson<config::Rule>(json);
}

std::expected<config::RouteRule, QString> RouteRuleCodec::routeRuleFromTagJsonText(QByteArrayView utf8) {
    const auto json = parseJsonText(utf8);
    if (!json)
        return std::unexpected(json.error());
    return routeRuleFromTagJson(*json);
}

QString RouteRuleCodec::toPayload(const config::RouteRule& rules) {
    // The inner dump gives the JSON text and the outer one quotes and escapes it as a JSON string.
    // An empty rule set goes from {} to "{}" with its quotes, and then to Int9Ig== in Base64.
    const std::string quoted = Json(toTagJson(rules).dump()).dump();
    return QString::fromLatin1(QByteArray::fromStdString(quoted).toBase64());
}

QString RouteRuleCodec::payloadTooLarge() {
    return QStringLiteral("payload is larger than %1 bytes").arg(maxTextBytes);
}

std::expected<config::RouteRule, QString> RouteRuleCodec::fromPayload(QStringView payload) {
    // Measured in characters before the Latin-1 copy and the decoding, so an oversized payload
    // costs neither.
    if (payload.size() > maxPayloadChars)
        return std::unexpected(payloadTooLarge());
    const QByteArray base64 = payload.toLatin1();
    // The decoder takes unpadded input; the payload is always written padded.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // The length test supplies the padding rule: Int9Ig== has 8 characters and passes, while
    // Int9Ig has 6 and is refused although the decoder would take it.
    if (!decoded || base64.size() % 4 != 0)
        return std::unexpected(QStringLiteral("payload is not valid Base64"));
    // First of two parses: this one reads the outer JSON string, and the call at the end parses
    // the text inside it, with the size and UTF-8 checks applied again.
    const auto json = parseJsonText(*decoded);
    if (!json)
        return std::unexpected(QStringLiteral("payload is ") + json.error());
    if (!json->is_string())
        return std::unexpected(QStringLiteral("payload is not a JSON string"));
    const auto& text = json->get_ref<const std::string&>();
    // The view points into json, which lives until the call returns; the resulting message holds
    // its own copies.
    return routeRuleFromTagJsonText(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace zelno
