/*
 * Runs override texts through a ConfigOptionRepository and compares the outcome with the default
 * record or a failure text. The parameterized suites share overridden(), which gives the
 * repository a getter for a fixed record, so a difference in the result comes from the override.
 * Accepted overrides are compared as whole records, refused ones through textOf() of the returned
 * error. The remaining tests leave that path: one makes the getter throw, one compares failures
 * that hold exception pointers, and one merges into a small JSON object directly.
 */
#include "default_option_record.h"
#include "features/settings/data/config_option_repository.h"
#include "features/settings/data/profile_override.h"
#include "test_support.h"

#include <QHash>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using Json = nlohmann::ordered_json;
using test::runTask;

std::expected<SingboxConfigOption, ConfigOptionFailure> overridden(const QString& override) {
    const ConfigOptionRepository repository([] { return test::defaultOptionRecord(); });
    return runTask(repository.fullOptionsOverrided(override));
}

struct MergeCase {
    const char* name;
    const char* override;
    // JSON pointer and value that differ from the assembled record; none when nothing does.
    const char* pointer;
    // JSON text, so a string carries its own quotes: "m6" with quotes is a string, 1400 a number.
    // It is parsed only when pointer is set.
    const char* value;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the struct's raw bytes.
void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

class OverrideMergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(OverrideMergeTest, ChangesOnlyWhatTheOverrideNames) {
    const auto result = overridden(QString::fromUtf8(GetParam().override));
    ASSERT_TRUE(result.has_value()) << textOf(result.error()).toStdString();
    // The expectation is the whole default record with one spot patched, so an override that
    // disturbs a neighbour fails too. For nestedMemberOnly, the other members of tls-tricks must
    // keep their defaults.
    Json expected = test::defaultOptionRecord().toJson();
    if (GetParam().pointer)
        expected[Json::json_pointer(GetParam().pointer)] = Json::parse(GetParam().value);
    EXPECT_EQ(result->toJson(), expected);
}

// Text without a brace counts as no override, while "[{}]" in the failure suite below is refused.
// The name function must return unique names made of letters, digits or underscores, or GoogleTest
// rejects the suite.
INSTANTIATE_TEST_SUITE_P(
    Overrides, OverrideMergeTest,
    testing::Values(MergeCase{"empty", "", nullptr, nullptr},
                    MergeCase{"textWithoutBrace", "not json at all", nullptr, nullptr},
                    MergeCase{"topLevelMember", R"({"mtu": 1400})", "/mtu", "1400"},
                    MergeCase{"nestedMemberOnly", R"({"tls-tricks": {"enable-fragment": true}})",
                              "/tls-tricks/enable-fragment", "true"},
                    MergeCase{"deepMember", R"({"unblocker": {"warp": {"noise-mode": "m6"}}})",
                              "/unblocker/warp/noise-mode", R"("m6")"},
                    MergeCase{"fixedMemberToo", R"({"execute-config-as-is": true})", "/execute-config-as-is", "true"},
                    MergeCase{"unknownMemberIgnored", R"({"name": "Work", "version": 1})", nullptr, nullptr},
                    MergeCase{"routeRuleObjectMerged", R"({"route-rule": {"rules": [{"name": "x"}]}})",
                              "/route-rule/rules", R"([{"name": "x"}])"}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

class OverrideFailureTest : public testing::TestWithParam<const char*> {};

TEST_P(OverrideFailureTest, BecomesTheUnexpectedFailure) {
    const auto result = overridden(QString::fromUtf8(GetParam()));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(textOf(result.error()).startsWith(QStringLiteral("ConfigOptionFailure.unexpected(error: ")));
}

// One bad member fails the whole override: a wrong container, a number given as a string, a
// malformed range or an unknown log level yields no partly merged record.
INSTANTIATE_TEST_SUITE_P(Overrides, OverrideFailureTest,
                         testing::Values(R"({"route-rule": []})", R"({"mtu": "1400"})",
                                         R"({"tls-tricks": {"fragment-size": "a-b"}})", R"({"mtu": )", "[{}]",
                                         R"({"log-level": "verbose"})"));

struct HostileOverrideCase {
    const char* name;
    // Owns its text because the deeply nested case is concatenated at run time.
    std::string override;
    const char* error;
};

void PrintTo(const HostileOverrideCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileOverrideTest : public testing::TestWithParam<HostileOverrideCase> {};

// An override is text from outside: it fails as a value, never crashes, and its error quotes none of it.
TEST_P(HostileOverrideTest, IsRefusedWithoutQuotingIt) {
    const auto result = overridden(QString::fromStdString(GetParam().override));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(textOf(result.error()).toStdString(),
              std::string("ConfigOptionFailure.unexpected(error: ") + GetParam().error + ", stackTrace: null)");
}

// The first two texts carry a password so that an echoed snippet would break the exact comparison.
// Byte 35 counts from one: the brace, key and colon fill 24 bytes, a space and the quoted value
// reach 33, another space is 34, and the stray x is 35.
INSTANTIATE_TEST_SUITE_P(
    Overrides, HostileOverrideTest,
    testing::Values(HostileOverrideCase{"numberOutOfRange", R"({"lan-sharing-password": "s3cret", "mtu": 1e999})",
                                        "the profile override is invalid JSON with a number out of range"},
                    HostileOverrideCase{"syntaxError", R"({"lan-sharing-password": "s3cret" x})",
                                        "the profile override is invalid JSON at byte 35"},
                    HostileOverrideCase{"routeRuleNestedTenThousandDeep",
                                        R"({"route-rule": {"rules": )" + std::string(10'000, '[') +
                                            std::string(10'000, ']') + "}}",
                                        "the profile override is invalid JSON nested deeper than 100 levels"}),
    [](const testing::TestParamInfo<HostileOverrideCase>& info) { return std::string(info.param.name); });

TEST(ConfigOptionRepository, FailingGetterBecomesTheUnexpectedFailure) {
    // The return type must be spelled out, since a lambda that only throws would deduce void.
    const ConfigOptionRepository repository([]() -> SingboxConfigOption { throw std::runtime_error("not ready"); });
    const auto result = runTask(repository.fullOptionsOverrided(QString()));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(textOf(result.error()),
              QStringLiteral("ConfigOptionFailure.unexpected(error: not ready, stackTrace: null)"));
}

class Texts final : public TextLookup {
public:
    // Returns the key in angle brackets, so an expected text shows which key was looked up.
    QString text(const QString& key, const QHash<QString, QString>& = {}) const override { return u'<' + key + u'>'; }
};

TEST(ConfigOptionFailure, PresentsAsUnexpectedWithoutMessage) {
    ConfigOptionUnexpectedFailure failure;
    failure.error = std::make_exception_ptr(QStringLiteral("boom"));
    EXPECT_EQ(present(ConfigOptionFailure(failure), Texts()), (ErrorPair{QStringLiteral("<errors.unexpected>")}));
    // The second failure holds a separate exception object with the same text, so equality cannot
    // rest on the pointers being identical.
    ConfigOptionUnexpectedFailure same;
    same.error = std::make_exception_ptr(QStringLiteral("boom"));
    EXPECT_EQ(ConfigOptionFailure(failure), ConfigOptionFailure(same));
}

TEST(ProfileOverride, MergesObjectsInPlaceKeepingKeyOrder) {
    Json map = Json::parse(R"({"a": 1, "b": {"c": 2, "d": 3}, "e": [1]})");
    // Shows the three merge outcomes: b is merged member by member, with c kept, d replaced in its
    // place and f appended; e changes from array to object and is replaced whole; g is stored as
    // null, not treated as a deletion.
    ProfileOverride::applyProfileOverride(map, QStringLiteral(R"({"b": {"d": 4, "f": 5}, "e": {"x": 0}, "g": null})"));
    EXPECT_EQ(map.dump(), R"({"a":1,"b":{"c":2,"d":4,"f":5},"e":{"x":0},"g":null})");
}

} // namespace
} // namespace zelno
