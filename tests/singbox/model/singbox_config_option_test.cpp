/*
 * Tests how a whole option record is turned into JSON and back, along with its equality, hash and
 * text form. The tests start from defaultOptionRecord and change little: two helpers encode it and
 * replace or remove one value by JSON pointer, and the accept and reject tables feed the results
 * to fromJson. That reader ignores unknown keys and truncates fractions, but refuses missing
 * required keys, wrong types and words that are not wire words. It returns either a record or an
 * error text, so tests check has_value first.
 */
#include "default_option_record.h"
#include "singbox/model/singbox_config_option.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace zelno {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Assigning through a JSON pointer replaces an existing value but adds a key that is not there. A
// misspelt pointer therefore leaves the real option untouched, and because unknown keys are
// ignored, a case meant to be rejected would decode and fail its test.
Json defaultJsonWith(const std::string& pointer, Json value) {
    Json json = test::defaultOptionRecord().toJson();
    json[Json::json_pointer(pointer)] = std::move(value);
    return json;
}

// The key is erased from its parent object, so the path is split into parent and last part. For a
// top-level key such as /route-rule the parent pointer is empty and means the whole document.
// Erasing a key that does not exist changes nothing.
Json defaultJsonWithout(const std::string& pointer) {
    Json json = test::defaultOptionRecord().toJson();
    const Json::json_pointer path(pointer);
    json[path.parent_pointer()].erase(path.back());
    return json;
}

TEST(SingboxConfigOption, DefaultRecordEncodesToTheReferenceObjectInKeyOrder) {
    const Json json = test::defaultOptionRecord().toJson();
    // One key for each member set in defaultOptionRecord, with a nested record counted as one.
    EXPECT_EQ(json.size(), 37u);
    // The texts are compared so that key order counts, and the indentation lets a failure show up
    // as a line-by-line difference. Parsing and dumping the reference first removes any influence
    // of its own layout.
    EXPECT_EQ(json.dump(2), Json::parse(test::defaultRecordJson).dump(2));
}

TEST(SingboxConfigOption, DecodingTheEncodedRecordGivesAnEqualRecord) {
    const SingboxConfigOption record = test::defaultOptionRecord();
    const auto viaObject = SingboxConfigOption::fromJson(record.toJson());
    ASSERT_TRUE(viaObject.has_value()) << viaObject.error().toStdString();
    EXPECT_EQ(*viaObject, record);
    // The detour through text covers what the in-memory object cannot, namely that the values
    // survive being printed and parsed again.
    const auto viaText = SingboxConfigOption::fromJson(Json::parse(record.toJson().dump()));
    ASSERT_TRUE(viaText.has_value());
    EXPECT_EQ(*viaText, record);
}

TEST(SingboxConfigOption, EncodesValuesInTheirWireForms) {
    SingboxConfigOption record = test::defaultOptionRecord();
    record.chainStatus = ChainStatus::extraSecurity;
    // Just under 601 s has to be written as 600: the encoder cuts off the part below a second and
    // does not round.
    record.urlTestInterval = 600s + 999'999us;
    // A range with a lower bound alone is written as that number without a dash, and on the next
    // line a range without bounds becomes an empty text.
    record.tlsTricks.fragmentSize = OptionalRange{5, std::nullopt};
    record.unblocker.warp.noise = OptionalRange{};
    record.unblocker.psiphon.region = PsiphonRegion::unitedKingdom;
    record.extraSecurity.profile.id = QStringLiteral("3f1c");
    const Json json = record.toJson();
    EXPECT_EQ(json["chain-status"], "extra_security");
    EXPECT_EQ(json["url-test-interval"], 600);
    EXPECT_EQ(json["tls-tricks"]["fragment-size"], "5");
    EXPECT_EQ(json["unblocker"]["warp"]["noise"], "");
    EXPECT_EQ(json["unblocker"]["psiphon"]["region"], "GB");
    EXPECT_EQ(json["extra-security"]["profile"]["id"], "3f1c");
    // An unset id is written as null and its key is kept, so the object has the same keys with or
    // without a profile.
    EXPECT_TRUE(json["unblocker"]["profile"]["id"].is_null());
}

// The pointer and value describe one change to the default record, and holds looks at the decoded
// field. A predicate fits here because the checked fields have different types.
struct AcceptedCase {
    std::string name;
    std::string pointer;
    Json value;
    std::function<bool(const SingboxConfigOption&)> holds;
};

void PrintTo(const AcceptedCase& c, std::ostream* out) {
    *out << c.name;
}

class SingboxConfigOptionAccepts : public testing::TestWithParam<AcceptedCase> {};

// The change is applied inside the test body, so an unexpected failure to decode is reported with
// the reader's own message.
TEST_P(SingboxConfigOptionAccepts, Decodes) {
    const auto record = SingboxConfigOption::fromJson(defaultJsonWith(GetParam().pointer, GetParam().value));
    ASSERT_TRUE(record.has_value()) << record.error().toStdString();
    EXPECT_TRUE(GetParam().holds(*record));
}

// Fractions are cut toward zero, so 600.9 gives 600 s and -1.9 gives -1; the negative mtu also
// shows that decoding applies no lower bound there. An empty text is a value of its own kind: no
// bounds for a range and auto for a domain strategy. The route rule has to be an object but its
// content is taken as it is, and an unknown key leaves the record equal to the default.
INSTANTIATE_TEST_SUITE_P(
    Table, SingboxConfigOptionAccepts,
    testing::Values(
        AcceptedCase{"FractionalIntervalTruncates", "/url-test-interval", 600.9,
                     [](const auto& r) { return r.urlTestInterval == 600s; }},
        AcceptedCase{"NegativeFractionTruncatesTowardZero", "/mtu", -1.9, [](const auto& r) { return r.mtu == -1; }},
        AcceptedCase{"FractionalPortTruncates", "/mixed-port", 8080.7,
                     [](const auto& r) { return r.mixedPort == 8080; }},
        AcceptedCase{"EmptyRangeHasNoBounds", "/tls-tricks/fragment-size", "",
                     [](const auto& r) { return r.tlsTricks.fragmentSize == OptionalRange{}; }},
        AcceptedCase{"RangeWithBothBounds", "/unblocker/warp/noise", "1-3",
                     [](const auto& r) {
                         return r.unblocker.warp.noise == OptionalRange{1, 3};
                     }},
        AcceptedCase{"EmptyWordIsAutoStrategy", "/direct-dns-domain-strategy", "",
                     [](const auto& r) { return r.directDnsDomainStrategy == DomainStrategy::auto_; }},
        AcceptedCase{"ChainStatusWireWord", "/chain-status", "extra_security",
                     [](const auto& r) { return r.chainStatus == ChainStatus::extraSecurity; }},
        AcceptedCase{"PsiphonCode", "/extra-security/psiphon/region", "DE",
                     [](const auto& r) { return r.extraSecurity.psiphon.region == PsiphonRegion::germany; }},
        AcceptedCase{"ProfileIdText", "/unblocker/profile/id", "a1",
                     [](const auto& r) { return r.unblocker.profile.id == QStringLiteral("a1"); }},
        AcceptedCase{"EmptyRouteRuleKept", "/route-rule", Json::object(),
                     [](const auto& r) { return r.routeRule.json() == Json::object(); }},
        AcceptedCase{"RouteRuleTakenOverUnchecked", "/route-rule", Json{{"anything", Json::array({1, "x"})}},
                     [](const auto& r) { return r.routeRule.json()["anything"][1] == "x"; }},
        AcceptedCase{"UnknownKeyIgnored", "/fragment-packets", "tlshello",
                     [](const auto& r) { return r == test::defaultOptionRecord(); }}),
    [](const auto& info) { return info.param.name; });

// The id is the exception among the nested keys: absent and null both mean no profile, whereas a
// missing license-key makes the whole record fail. An id is set before its key is erased, so the
// test removes a value that was really there.
TEST(SingboxConfigOption, AbsentProfileIdDecodesAsNull) {
    SingboxConfigOption withId = test::defaultOptionRecord();
    withId.extraSecurity.profile.id = QStringLiteral("x");
    Json json = withId.toJson();
    json["extra-security"]["profile"].erase("id");
    const auto record = SingboxConfigOption::fromJson(json);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->extraSecurity.profile.id, std::nullopt);
}

// Holds the finished JSON and not a pointer with a value, because some cases remove a key and one
// is not an object at all.
struct RejectedCase {
    std::string name;
    Json json;
};

void PrintTo(const RejectedCase& c, std::ostream* out) {
    *out << c.name;
}

class SingboxConfigOptionRejects : public testing::TestWithParam<RejectedCase> {};

TEST_P(SingboxConfigOptionRejects, FailsWithoutARecord) {
    const auto record = SingboxConfigOption::fromJson(GetParam().json);
    EXPECT_FALSE(record.has_value());
}

// No type is converted: a number given as text, or a boolean given as 1 or as text, fails. The
// value 1e19 lies beyond the largest 64-bit signed integer, about 9.2e18, so it must be refused
// before any conversion. Enumerations are read by wire word alone, so the stored form
// extraSecurity, the value name disable and the lower-case auto of a region all fail. Removing one
// key at any of the tried depths is enough to lose the whole record.
INSTANTIATE_TEST_SUITE_P(
    Table, SingboxConfigOptionRejects,
    testing::Values(RejectedCase{"NotAnObject", Json::array()},
                    RejectedCase{"RouteRuleMissing", defaultJsonWithout("/route-rule")},
                    RejectedCase{"RouteRuleNull", defaultJsonWith("/route-rule", nullptr)},
                    RejectedCase{"RouteRuleList", defaultJsonWith("/route-rule", Json::array())},
                    RejectedCase{"IntervalAsText", defaultJsonWith("/url-test-interval", "600")},
                    RejectedCase{"PortAsText", defaultJsonWith("/mixed-port", "12334")},
                    RejectedCase{"PortAsBoolean", defaultJsonWith("/clash-api-port", true)},
                    RejectedCase{"PortBeyondInt64", defaultJsonWith("/mtu", 1e19)},
                    RejectedCase{"TextAsNumber", defaultJsonWith("/region", 5)},
                    RejectedCase{"TextNull", defaultJsonWith("/remote-dns-address", nullptr)},
                    RejectedCase{"BooleanAsText", defaultJsonWith("/enable-tun", "true")},
                    RejectedCase{"BooleanAsNumber", defaultJsonWith("/strict-route", 1)},
                    RejectedCase{"StoredKeyIsNoWireWord", defaultJsonWith("/chain-status", "extraSecurity")},
                    RejectedCase{"NameIsNoWireWord", defaultJsonWith("/ipv6-mode", "disable")},
                    RejectedCase{"WordCaseDiffers", defaultJsonWith("/log-level", "WARN")},
                    RejectedCase{"LowerCaseRegionCode", defaultJsonWith("/unblocker/psiphon/region", "auto")},
                    RejectedCase{"RangeWithLetters", defaultJsonWith("/tls-tricks/fragment-size", "1a-3")},
                    RejectedCase{"RangeWithThreeParts", defaultJsonWith("/tls-tricks/padding-size", "1-2-3")},
                    RejectedCase{"RangeAsNumber", defaultJsonWith("/unblocker/warp/noise-size", 10)},
                    RejectedCase{"NestedRecordNotAnObject", defaultJsonWith("/tls-tricks", "off")},
                    RejectedCase{"NestedKeyMissing", defaultJsonWithout("/unblocker/warp/license-key")},
                    RejectedCase{"ChainLevelPartMissing", defaultJsonWithout("/extra-security/psiphon")},
                    RejectedCase{"ProfileIdNotText", defaultJsonWith("/extra-security/profile/id", 7)},
                    RejectedCase{"TopLevelKeyMissing", defaultJsonWithout("/independent-dns-cache")}),
    [](const auto& info) { return info.param.name; });

TEST(SingboxConfigOption, FailureNamesTheOffendingKey) {
    const auto record = SingboxConfigOption::fromJson(defaultJsonWith("/tls-tricks/fragment-sleep", "x"));
    ASSERT_FALSE(record.has_value());
    // The key alone is checked, so the wording of the message may change as long as it still names
    // the nested key.
    EXPECT_TRUE(record.error().contains(u"fragment-sleep")) << record.error().toStdString();
}

// The text is parsed with its key order kept, so two records can hold the same rules in a
// different order of keys.
SingboxConfigOption withRouteRule(const char* text) {
    SingboxConfigOption record = test::defaultOptionRecord();
    record.routeRule = JsonMap(Json::parse(text));
    return record;
}

// The first pair differs in key order at both levels and in 1 against 1.0, yet has to be equal.
// Equal records must also have equal hashes, or hashed containers would miss them, so the hash may
// depend neither on key order nor on how a number is written. The order within a list does count,
// because swapped rules are different rules.
TEST(SingboxConfigOption, RouteRuleComparesByContentNotByKeyOrder) {
    const auto a = withRouteRule(R"({"rules":[{"name":"A","outbound":"block"}],"x":1})");
    const auto sameKeysReordered = withRouteRule(R"({"x":1.0,"rules":[{"outbound":"block","name":"A"}]})");
    const auto rulesSwapped = withRouteRule(R"({"rules":[{"name":"B"},{"name":"A"}]})");
    const auto rulesInOrder = withRouteRule(R"({"rules":[{"name":"A"},{"name":"B"}]})");
    EXPECT_EQ(a, sameKeysReordered);
    EXPECT_EQ(qHash(a), qHash(sameKeysReordered));
    EXPECT_NE(rulesSwapped, rulesInOrder);
    EXPECT_NE(a, test::defaultOptionRecord());
}

// Samples three places where a difference is easily lost: a bound deep in a nested record, an
// interval that differs by a microsecond and encodes to the same 600, and an optional id. The
// record is reset to the base each time, so one difference alone has to decide.
TEST(SingboxConfigOption, EveryFieldTakesPartInEquality) {
    const SingboxConfigOption base = test::defaultOptionRecord();
    SingboxConfigOption changed = base;
    changed.unblocker.warp.noiseDelay = OptionalRange{10, 31};
    EXPECT_NE(changed, base);
    changed = base;
    changed.urlTestInterval = 600s + 1us;
    EXPECT_NE(changed, base);
    changed = base;
    // An id that is set but empty is not the same as no id, since the optional holds a value in
    // one case and none in the other.
    changed.extraSecurity.profile.id = QString();
    EXPECT_NE(changed, base);
}

TEST(SingboxConfigOption, TextFormListsFieldsInOrder) {
    const QString text = textOf(test::defaultOptionRecord());
    EXPECT_TRUE(text.startsWith(u"SingboxConfigOption(region: other, balancerStrategy: BalancerStrategy.roundRobin, "
                                u"useXrayCoreWhenPossible: false, "))
        << text.toStdString();
    // The interval is shown as hours, minutes and seconds with six decimals, so 600 s reads as ten
    // minutes.
    EXPECT_TRUE(text.contains(u"urlTestInterval: 0:10:00.000000, ")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"routeRule: {}, tlsTricks: SingboxTlsTricks(enableFragment: false, "
                              u"fragmentSize: OptionalRange(min: 10, max: 30), "))
        << text.toStdString();
    // The three closing brackets belong to the profile, the unblocker and the record, which also
    // shows that unblocker is printed last.
    EXPECT_TRUE(text.endsWith(u"profile: SingboxUnblockerProfileOption(id: null)))")) << text.toStdString();
}

// Each secret gets its own recognisable value, so a failure tells which one leaked into the text.
// The masked fields are also checked by name, which proves they are still listed and not just
// dropped.
TEST(SingboxConfigOption, TextFormMasksTheThreeSecrets) {
    SingboxConfigOption record = test::defaultOptionRecord();
    record.lanSharingPassword = QStringLiteral("lan-pass-4417");
    record.extraSecurity.warp.licenseKey = QStringLiteral("KEY-EXTRA-9931");
    record.unblocker.warp.licenseKey = QStringLiteral("KEY-UNBLOCK-2208");
    const QString text = textOf(record);
    for (const auto* secret : {"lan-pass-4417", "KEY-EXTRA-9931", "KEY-UNBLOCK-2208"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(secret))) << secret;
    EXPECT_TRUE(text.contains(u"lanSharingPassword: ***, "));
    EXPECT_TRUE(text.contains(u"SingboxExtraSecurityWarpOption(licenseKey: ***)"));
    EXPECT_TRUE(text.contains(u"SingboxUnblockerWarpOption(licenseKey: ***, cleanIp: auto, "));
    // Masking belongs to the text form alone: the JSON has to carry the real password, or it would
    // be lost in encoding.
    EXPECT_EQ(record.toJson()["lan-sharing-password"], "lan-pass-4417");
}

} // namespace
} // namespace zelno
