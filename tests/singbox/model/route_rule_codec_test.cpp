/*
 * Pins the encodings of a routing rule set: protobuf wire bytes, JSON keyed by field number, JSON
 * keyed by field name, and a base64 payload that wraps the number-keyed JSON as a quoted string.
 * Two small builders supply the rules for the exact-output and round-trip tests, and tables then
 * feed the readers lenient, malformed and oversized input. A reader returns either the message or
 * an error, so the tests check has_value before they look inside. Field and enumeration numbers
 * stand literally in the expected texts, so renumbering the schema breaks them.
 */
#include "singbox/model/route_rule_codec.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace zelno {
namespace {

using Json = nlohmann::ordered_json;

// Leaves list_order unset and holds two protocols, so the rule covers both an absent field and a
// repeated enumeration.
config::RouteRule blockQuic() {
    config::RouteRule rules;
    config::Rule* rule = rules.add_rules();
    rule->set_enabled(true);
    rule->set_name("Block QUIC");
    rule->set_outbound(config::block);
    rule->add_protocol(config::quic);
    rule->add_protocol(config::bittorrent);
    return rules;
}

// A rule whose first rule number is the default 0: set fields travel even at their default value.
config::RouteRule blockAds() {
    config::RouteRule rules;
    config::Rule* rule = rules.add_rules();
    rule->set_list_order(0);
    rule->set_enabled(true);
    rule->set_name("Block ads");
    rule->set_outbound(config::direct);
    rule->add_rule_set("geosite-category-ads-all");
    return rules;
}

// Hex keeps zero and control bytes readable in a failure message.
std::string hexOf(const QByteArray& bytes) {
    return bytes.toHex().toStdString();
}

// The length is passed along because a string_view need not end in a zero byte. The QByteArray
// holds its own copy of the data.
QByteArray bytesOf(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// An empty set takes no bytes on the wire but is still an object in both JSON forms. Its payload
// is not empty either, since the braces and their quotes are encoded.
TEST(RouteRuleCodec, EmptyRuleSetInEveryEncoding) {
    const config::RouteRule empty;
    EXPECT_TRUE(RouteRuleCodec::toWire(empty).isEmpty());
    EXPECT_EQ(RouteRuleCodec::toTagJson(empty).dump(), "{}");
    EXPECT_EQ(RouteRuleCodec::toProto3Json(empty).dump(), "{}");
    EXPECT_EQ(RouteRuleCodec::toPayload(empty), "Int9Ig==");
}

TEST(RouteRuleCodec, BlockQuicRuleInEveryEncoding) {
    const config::RouteRule rules = blockQuic();
    EXPECT_EQ(hexOf(RouteRuleCodec::toWire(rules)), "0a1410011a0a426c6f636b2051554943200362020205");
    EXPECT_EQ(
        RouteRuleCodec::toProto3Json(rules).dump(),
        R"({"rules":[{"enabled":true,"name":"Block QUIC","outbound":"block","protocol":["quic","bittorrent"]}]})");
    // Keys are field numbers and enumerations are written as numbers. Set beside the JSON above, 2
    // is enabled, 3 the name, 4 the outbound with block as 3, and 12 the protocol list with quic
    // as 2 and bittorrent as 5. No key 1 appears because list_order was never set.
    EXPECT_EQ(RouteRuleCodec::toTagJson(rules).dump(), R"({"1":[{"2":true,"3":"Block QUIC","4":3,"12":[2,5]}]})");
}

TEST(RouteRuleCodec, FieldsSetToTheirDefaultAreWritten) {
    const config::RouteRule rules = blockAds();
    const QByteArray wire = RouteRuleCodec::toWire(rules);
    EXPECT_EQ(wire.size(), 45);
    // The literals are split after the length byte because a hex escape takes in every hex digit
    // that follows it: joined to the name, the 09 would swallow the B of Block. The zero value of
    // list_order is written as hex text, since a zero byte inside a literal would end its
    // conversion to QByteArray.
    EXPECT_EQ(hexOf(wire), "0a2b08001001" +
                               hexOf("\x1a\x09"
                                     "Block ads") +
                               "2001" +
                               hexOf("\x2a\x18"
                                     "geosite-category-ads-all"));
    EXPECT_EQ(RouteRuleCodec::toTagJson(rules).dump(),
              R"({"1":[{"1":0,"2":true,"3":"Block ads","4":1,"5":["geosite-category-ads-all"]}]})");
    EXPECT_EQ(RouteRuleCodec::toProto3Json(rules).dump(),
              R"({"rules":[{"list_order":0,"enabled":true,"name":"Block ads","outbound":"direct",)"
              R"("rule_set":["geosite-category-ads-all"]}]})");

    config::Rule blank;
    // The number of this enumeration value is 0, the default, yet the key is still written: being
    // set decides, not the value.
    blank.set_network(config::all);
    EXPECT_EQ(RouteRuleCodec::toTagJson(blank).dump(), R"({"9":0})");
    EXPECT_EQ(RouteRuleCodec::toProto3Json(blank).dump(), R"({"network":"all"})");
    // False is the default of a boolean, so both spellings must leave the field set; if the reader
    // skipped them, the output would be an empty object.
    for (const char* text : {R"({"2":0})", R"({"2":"false"})"}) {
        const auto rule = RouteRuleCodec::ruleFromTagJson(Json::parse(text));
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(RouteRuleCodec::toTagJson(*rule).dump(), R"({"2":false})") << text;
    }
}

TEST(RouteRuleCodec, EveryEncodingReadsBackToTheSameRules) {
    for (const config::RouteRule& rules : {blockQuic(), blockAds()}) {
        const auto fromWire = RouteRuleCodec::fromWire(RouteRuleCodec::toWire(rules));
        ASSERT_TRUE(fromWire.has_value());
        // The messages are compared by their serialised bytes because generated protobuf classes
        // have no equality operator.
        EXPECT_EQ(fromWire->SerializeAsString(), rules.SerializeAsString());
        const auto fromTagJson = RouteRuleCodec::routeRuleFromTagJson(RouteRuleCodec::toTagJson(rules));
        ASSERT_TRUE(fromTagJson.has_value()) << fromTagJson.error().toStdString();
        EXPECT_EQ(fromTagJson->SerializeAsString(), rules.SerializeAsString());
        const auto fromPayload = RouteRuleCodec::fromPayload(RouteRuleCodec::toPayload(rules));
        ASSERT_TRUE(fromPayload.has_value()) << fromPayload.error().toStdString();
        EXPECT_EQ(fromPayload->SerializeAsString(), rules.SerializeAsString());
    }
}

TEST(RouteRuleCodec, TruncatedWireFormIsRejected) {
    const QByteArray wire = RouteRuleCodec::toWire(blockQuic());
    // With three bytes gone, the length stated for the rule runs past the end of the data, so the
    // parse has to fail and not return a shortened rule.
    EXPECT_FALSE(RouteRuleCodec::fromWire(wire.left(wire.size() - 3)).has_value());
}

struct LenientCase {
    // Becomes part of the test name, so it has to be unique in its table and made of letters and
    // digits.
    std::string name;
    std::string json;
    // Tag-number JSON of the rule read back; empty when reading must fail.
    std::string expected;
};

void PrintTo(const LenientCase& c, std::ostream* out) {
    *out << c.json;
}

class RuleTagJsonReader : public testing::TestWithParam<LenientCase> {};

TEST_P(RuleTagJsonReader, ReadsOrRejects) {
    // Json::parse throws on malformed text, so a row has to be valid JSON even when the reader is
    // meant to refuse it.
    const auto rule = RouteRuleCodec::ruleFromTagJson(Json::parse(GetParam().json));
    if (GetParam().expected.empty()) {
        EXPECT_FALSE(rule.has_value());
        return;
    }
    ASSERT_TRUE(rule.has_value()) << rule.error().toStdString();
    EXPECT_EQ(RouteRuleCodec::toTagJson(*rule).dump(), GetParam().expected);
}

// The first rows are accepted and normalised. Numbers and booleans may come as text, 1 counts as
// true, unknown field numbers are skipped, and keys are written in numeric order, so 3 precedes
// 10. An unknown enumeration number is no error: it leaves a single field unset and drops just its
// own element from a list, so [2,9] becomes [2]. The rows with an empty expectation must fail,
// among them 4294967296, one more than an unsigned 32-bit number can hold.
INSTANTIATE_TEST_SUITE_P(
    Table, RuleTagJsonReader,
    testing::Values(LenientCase{"TextNumbersAndUnknownTag", R"({"4":"3","2":"true","99":5})", R"({"2":true,"4":3})"},
                    LenientCase{"BooleanAsOne", R"({"2":1})", R"({"2":true})"},
                    LenientCase{"BooleanAsTrueText", R"({"2":"true"})", R"({"2":true})"},
                    LenientCase{"NumberAsText", R"({"1":"7"})", R"({"1":7})"},
                    LenientCase{"EnumerationListWithText", R"({"12":["2",5]})", R"({"12":[2,5]})"},
                    LenientCase{"UnknownEnumerationLeavesFieldUnset", R"({"4":9,"9":"7"})", R"({})"},
                    LenientCase{"UnknownEnumerationDropsListElement", R"({"12":[2,9]})", R"({"12":[2]})"},
                    LenientCase{"KeysWrittenInTagOrder", R"({"15":["a.b"],"3":"n","10":["80"]})",
                                R"({"3":"n","10":["80"],"15":["a.b"]})"},
                    LenientCase{"EmptyListLeftOut", R"({"5":[]})", R"({})"},
                    LenientCase{"NonNumericKey", R"({"x":1})", ""}, LenientCase{"SignedKey", R"({"-1":1})", ""},
                    LenientCase{"BooleanWord", R"({"2":"yes"})", ""}, LenientCase{"BooleanTwo", R"({"2":2})", ""},
                    LenientCase{"TextAsNumber", R"({"3":5})", ""}, LenientCase{"NegativeNumber", R"({"1":-1})", ""},
                    LenientCase{"NumberTextWithLetters", R"({"1":"7a"})", ""},
                    LenientCase{"NumberBeyond32Bits", R"({"1":4294967296})", ""},
                    LenientCase{"FractionalNumber", R"({"1":1.5})", ""},
                    LenientCase{"ListFieldNotAList", R"({"5":"geoip-private"})", ""},
                    LenientCase{"NullValue", R"({"4":null})", ""}, LenientCase{"NotAnObject", R"([])", ""}),
    [](const auto& info) { return info.param.name; });

TEST(RouteRuleCodec, RuleSetReaderChecksEveryRule) {
    // One bad rule fails the whole set: the first rule is valid, but the key x in the second is
    // not a number.
    EXPECT_FALSE(RouteRuleCodec::routeRuleFromTagJson(Json::parse(R"({"1":[{"3":"a"},{"x":1}]})")).has_value());
    // Field 1 is a list, so a single rule object in its place is refused and not wrapped into a
    // list.
    EXPECT_FALSE(RouteRuleCodec::routeRuleFromTagJson(Json::parse(R"({"1":{"3":"a"}})")).has_value());
    // The unknown field 7 is skipped at the level of the set, just as unknown numbers are within a
    // rule.
    const auto rules = RouteRuleCodec::routeRuleFromTagJson(Json::parse(R"({"1":[{"3":"a"},{"3":"b"}],"7":1})"));
    ASSERT_TRUE(rules.has_value());
    ASSERT_EQ(rules->rules_size(), 2);
    EXPECT_EQ(rules->rules(1).name(), "b");
}

TEST(RouteRuleCodec, TagJsonTextMustBeWellFormedUtf8) {
    EXPECT_TRUE(RouteRuleCodec::routeRuleFromTagJsonText(bytesOf("{\"1\":[{\"3\":\"caf\xc3\xa9\"}]}")).has_value());
    // This text ends in an overlong sequence, which UTF-8 forbids, while the one above holds a
    // valid two-byte letter. The structure of the JSON is the same in both, so the encoding alone
    // decides.
    EXPECT_FALSE(RouteRuleCodec::routeRuleFromTagJsonText(bytesOf("{\"1\":[{\"3\":\"caf\xc0\x80\"}]}")).has_value());
    EXPECT_FALSE(RouteRuleCodec::routeRuleFromTagJsonText(bytesOf(R"({"1":)")).has_value());
}

struct PayloadCase {
    std::string name;
    QString payload;
};

void PrintTo(const PayloadCase& c, std::ostream* out) {
    *out << c.payload.toStdString();
}

class RouteRulePayloadRejects : public testing::TestWithParam<PayloadCase> {};

TEST_P(RouteRulePayloadRejects, FailsToRead) {
    EXPECT_FALSE(RouteRuleCodec::fromPayload(GetParam().payload).has_value());
}

// Gives a row valid base64, so that it gets past the first step of reading and fails in a later
// one.
QString base64Of(std::string_view bytes) {
    return QString::fromLatin1(bytesOf(bytes).toBase64());
}

// Reading a payload peels off layers, and the rows break them in turn: the base64 text, the UTF-8
// it decodes to, the outer JSON, which has to be a string, and the rule set JSON inside that
// string. The url-safe alphabet and missing padding are refused, not repaired.
INSTANTIATE_TEST_SUITE_P(Table, RouteRulePayloadRejects,
                         testing::Values(PayloadCase{"ForeignCharacter", "In0i!==="},
                                         PayloadCase{"UrlSafeAlphabet", "In0i-_=="},
                                         PayloadCase{"MissingPadding", "Int9Ig"},
                                         PayloadCase{"NotLatin1", QStringLiteral("Int9Ig\u00e9=")},
                                         PayloadCase{"MalformedUtf8", base64Of("\"\xff\"")},
                                         PayloadCase{"ObjectInsteadOfText", base64Of("{}")},
                                         PayloadCase{"TextThatIsNoJson", base64Of("\"{\\\"1\\\":\"")},
                                         PayloadCase{"TextThatIsNoRuleSet", base64Of("\"{\\\"x\\\":1}\"")},
                                         PayloadCase{"NotJson", base64Of("not json")}),
                         [](const auto& info) { return info.param.name; });

// `count` rules, each with `domains` domains of its own, or `domains` times the one given.
config::RouteRule ruleSet(int count, int domains, const std::string& sameDomain = {}) {
    config::RouteRule rules;
    for (int index = 0; index < count; ++index) {
        config::Rule* rule = rules.add_rules();
        rule->set_list_order(static_cast<quint32>(index));
        rule->set_enabled(true);
        rule->set_outbound(config::block);
        // Without sameDomain the entries are all distinct: domain 2 of rule 5 is d2.r5. A short
        // sameDomain keeps the payload small when a test needs many entries.
        for (int domain = 0; domain < domains; ++domain)
            rule->add_domain(sameDomain.empty() ? "d" + std::to_string(domain) + ".r" + std::to_string(index)
                                                : sameDomain);
    }
    return rules;
}

TEST(RouteRuleCodec, PayloadsPastTheBoundsAreRefusedWithTheBoundTheyPassed) {
    // Each refused row names the limit that must be reported. Five rules of 45000 domains stay
    // below the 50000 allowed in one list but add up to 225000, past the 200000 for all rules, and
    // the one-letter domain keeps that payload below the size limit. The rows with 100000 rules
    // and a million domains also exceed a count limit, yet they must report the size, so the size
    // has to be checked before the counts.
    const struct {
        const char* name;
        config::RouteRule rules;
        std::optional<QString> refusal;
    } cases[] = {
        {"MostRules", ruleSet(RouteRuleCodec::maxRules, 1), std::nullopt},
        {"OneRuleTooMany", ruleSet(RouteRuleCodec::maxRules + 1, 0),
         QStringLiteral("field 1 (rules) has 1001 entries, more than the 1000 allowed")},
        {"AHundredThousandRules", ruleSet(100000, 1), QStringLiteral("payload is larger than 2097152 bytes")},
        {"MostDomainsInOneRule", ruleSet(1, RouteRuleCodec::maxListEntries), std::nullopt},
        {"OneDomainTooMany", ruleSet(1, RouteRuleCodec::maxListEntries + 1),
         QStringLiteral("field 15 (domain) has 50001 entries, more than the 50000 allowed")},
        {"TooManyDomainsTogether", ruleSet(5, 45000, "a"),
         QStringLiteral("the rules hold 225000 list entries, more than the 200000 allowed")},
        {"AMillionDomains", ruleSet(1, 1000000), QStringLiteral("payload is larger than 2097152 bytes")},
    };
    for (const auto& [name, rules, refusal] : cases) {
        const auto read = RouteRuleCodec::fromPayload(RouteRuleCodec::toPayload(rules));
        if (!refusal) {
            // The accepted rows sit exactly on a limit, so a comparison that also refused the
            // limit itself would fail here.
            ASSERT_TRUE(read.has_value()) << name << ": " << read.error().toStdString();
            EXPECT_EQ(read->rules_size(), rules.rules_size()) << name;
            continue;
        }
        ASSERT_FALSE(read.has_value()) << name;
        EXPECT_EQ(read.error(), *refusal) << name;
    }
}

TEST(RouteRuleCodec, PayloadOfTheBlockAdsRule) {
    EXPECT_EQ(RouteRuleCodec::toPayload(blockAds()), "IntcIjFcIjpbe1wiMVwiOjAsXCIyXCI6dHJ1ZSxcIjNcIjpcIkJsb2NrIGFkc1wiL"
                                                     "FwiNFwiOjEsXCI1XCI6W1wiZ2Vvc2l0ZS1jYXRlZ29yeS1hZHMt"
                                                     "YWxsXCJdfV19Ig==");
}

// The rules are encoded as JSON twice, first as an object and then as a string holding that
// object, which is why the decoded text has outer quotes and escaped inner ones.
TEST(RouteRuleCodec, PayloadCarriesTheQuotedTagJson) {
    const QString payload = RouteRuleCodec::toPayload(blockQuic());
    EXPECT_EQ(QByteArray::fromBase64(payload.toLatin1()).toStdString(),
              R"("{\"1\":[{\"2\":true,\"3\":\"Block QUIC\",\"4\":3,\"12\":[2,5]}]}")");
}

} // namespace
} // namespace zelno
