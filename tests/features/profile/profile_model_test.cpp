#include "core/localization/translations.h"
#include "core/model/error_presenter.h"
#include "core/model/failure_error.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_failure.h"
#include "features/profile/model/profile_json.h"
#include "features/profile/model/profiles_sort.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <limits>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

TEST(UserOverride, StoresAllSevenKeysInOrderWithNulls) {
    const UserOverride named{.name = QStringLiteral("A")};
    EXPECT_EQ(named.toStr(), QStringLiteral(R"({"version":1,"name":"A","isAutoUpdateDisable":false,)"
                                            R"("updateInterval":null,"enableWarp":null,"enablePsiphon":null,)"
                                            R"("enableFragment":null})"));
    const UserOverride full{.name = std::nullopt,
                            .isAutoUpdateDisable = true,
                            .updateInterval = 12,
                            .enableWarp = false,
                            .enablePsiphon = true,
                            .enableFragment = true};
    EXPECT_EQ(full.toStr(), QStringLiteral(R"({"version":1,"name":null,"isAutoUpdateDisable":true,)"
                                           R"("updateInterval":12,"enableWarp":false,"enablePsiphon":true,)"
                                           R"("enableFragment":true})"));
    EXPECT_EQ(UserOverride::fromStr(full.toStr()), full);
}

struct StoredOverride {
    const char* name;
    const char* text;
    UserOverride read;
};

class UserOverrideRead : public ::testing::TestWithParam<StoredOverride> {};

TEST_P(UserOverrideRead, ReadsAsTheCurrentVersion) {
    EXPECT_EQ(UserOverride::fromStr(QString::fromUtf8(GetParam().text)), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserOverrideRead,
    ::testing::Values(StoredOverride{"nameOnly", R"({"name":"Home"})", UserOverride{.name = QStringLiteral("Home")}},
                      StoredOverride{"laterVersion", R"({"version":2,"isAutoUpdateDisable":true})",
                                     UserOverride{.isAutoUpdateDisable = true}},
                      StoredOverride{"realInterval", R"({"updateInterval":1.9})", UserOverride{.updateInterval = 1}},
                      StoredOverride{"hugeInterval", R"({"updateInterval":1e300})",
                                     UserOverride{.updateInterval = std::numeric_limits<qint64>::max()}},
                      StoredOverride{"nulls", R"({"name":null,"enableWarp":null,"isAutoUpdateDisable":null})",
                                     UserOverride{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserOverride, NameOnlyWritesBackAllKeys) {
    const auto read = UserOverride::fromStr(QStringLiteral(R"({"name":"Home"})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toStr(), QStringLiteral(R"({"version":1,"name":"Home","isAutoUpdateDisable":false,)"
                                            R"("updateInterval":null,"enableWarp":null,"enablePsiphon":null,)"
                                            R"("enableFragment":null})"));
    EXPECT_EQ(UserOverride::fromStr(std::nullopt), std::nullopt);
}

TEST(UserOverride, RefusesTextOfTheWrongKindWithoutQuotingIt) {
    for (const char* text : {R"("just text")", R"({"enableWarp":"yes"})", R"({"version":1.5})", R"({"name":1})",
                             R"({"updateInterval":"12"})", "{not json", R"({"updateInterval":1e999})"}) {
        try {
            UserOverride::fromStr(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()).find("yes"), std::string::npos) << text;
            EXPECT_EQ(std::string(error.what()).find("1e999"), std::string::npos) << text;
        }
    }
}

struct ProfileJsonCase {
    const char* name;
    std::string text;
    std::string reason;
};

class ProfileJsonTest : public testing::TestWithParam<ProfileJsonCase> {};

// The reason names what is wrong and where, never the text, which may hold credentials.
TEST_P(ProfileJsonTest, RefusesWithItsReasonAndNoneOfTheText) {
    try {
        parseProfileJson(QString::fromStdString(GetParam().text));
        ADD_FAILURE() << "parsed";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileJsonTest,
                         testing::Values(ProfileJsonCase{"syntax", R"({"secret" "pass"})", "invalid JSON at byte 16"},
                                         ProfileJsonCase{"hugeNumber", R"({"secret":1e999})",
                                                         "invalid JSON: a number out of range"},
                                         ProfileJsonCase{"tooDeep", std::string(200, '[') + std::string(200, ']'),
                                                         "JSON nested deeper than 100 levels"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileJson, KeepsTheKeysInTheirOrderUpToAHundredLevels) {
    EXPECT_EQ(parseProfileJson(QStringLiteral(R"({"b":1,"a":[2]})")).dump(), R"({"b":1,"a":[2]})");
    EXPECT_EQ(parseProfileJson(QString(100, u'[') + QString(100, u']')).dump(),
              std::string(100, '[') + std::string(100, ']'));
}

SubscriptionInfo figures(qint64 upload, qint64 download, qint64 total) {
    return SubscriptionInfo{upload, download, total, SubscriptionInfo::neverExpires(), std::nullopt, std::nullopt};
}

TEST(SubscriptionInfo, RatioIsClampedAndNeverOverflows) {
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_DOUBLE_EQ(figures(0, 0, 100).ratio(), 0.0);
    EXPECT_DOUBLE_EQ(figures(30, 20, 100).ratio(), 0.5);
    EXPECT_DOUBLE_EQ(figures(300, 200, 100).ratio(), 1.0);
    EXPECT_DOUBLE_EQ(figures(max, max, 100).ratio(), 1.0);
    EXPECT_DOUBLE_EQ(figures(5, 5, 0).ratio(), 1.0);
    EXPECT_DOUBLE_EQ(figures(0, 0, 0).ratio(), 0.0);
    EXPECT_DOUBLE_EQ(figures(5, 5, -10).ratio(), 0.0);
    // A heavy user of an unlimited allowance: 100 TiB used.
    const double unlimited = figures(0, 100LL << 40, SubscriptionInfo::unlimitedTotal).ratio();
    EXPECT_GT(unlimited, 0.0);
    EXPECT_LT(unlimited, 0.11);
}

TEST(SubscriptionInfo, ExpiresAtTheVeryInstantAndCountsDown) {
    VirtualScheduler time;
    SubscriptionInfo info = figures(0, 0, 1);
    info.expire = time.wallNow().addSecs(60);
    EXPECT_FALSE(info.isExpired());
    EXPECT_EQ(info.remaining(), 60s);
    time.advance(60s);
    EXPECT_TRUE(info.isExpired());
    EXPECT_EQ(info.remaining(), 0s);
    time.advance(1s);
    EXPECT_EQ(info.remaining(), -1s);
    EXPECT_EQ(SubscriptionInfo::neverExpires().toSecsSinceEpoch(), 92'233'720'368);
}

TEST(ProfileFailure, TextForms) {
    EXPECT_EQ(textOf(ProfileFailure(ProfileNotFoundFailure{})), QStringLiteral("ProfileFailure.notFound()"));
    EXPECT_EQ(textOf(ProfileFailure(ProfileCancelByUserFailure{})),
              QStringLiteral("ProfileFailure.cancelByUser(message: HTTP request for getting profile content "
                             "canceled by user.)"));
    EXPECT_EQ(textOf(ProfileFailure(ProfileInvalidConfigFailure{{}, QStringLiteral("FAILED bad"), std::nullopt})),
              QStringLiteral("ProfileFailure.invalidConfig(message: FAILED bad, configOptionFailure: null)"));
    EXPECT_EQ(textOf(unexpectedProfileFailure(std::make_exception_ptr(std::runtime_error("boom")))),
              QStringLiteral("ProfileFailure.unexpected(error: boom, stackTrace: null)"));
    EXPECT_EQ(textOf(ProfileFailure(ProfileTooLargeFailure{{}, 2, 1})),
              QStringLiteral("ProfileFailure.tooLarge(bytes: 2, maxBytes: 1)"));
    EXPECT_EQ(textOf(ProfileFailure(ProfileTooManyValuesFailure{{}, 500000})),
              QStringLiteral("ProfileFailure.tooManyValues(maxValues: 500000)"));
    EXPECT_EQ(textOf(ProfileFailure(ProfileNoServerFailure{})), QStringLiteral("ProfileFailure.noServer()"));
    EXPECT_EQ(ProfileCancelByUserFailure{}, (ProfileCancelByUserFailure{{}, std::nullopt}));
}

struct Presentation {
    const char* name;
    ProfileFailure failure;
    ErrorPair pair;
};

class ProfileFailurePresentation : public ::testing::TestWithParam<Presentation> {};

TEST_P(ProfileFailurePresentation, InEnglish) {
    const Translations t;
    EXPECT_EQ(errorToPair(t, GetParam().failure), GetParam().pair);
}

ConfigOptionFailure optionFailure() {
    ConfigOptionUnexpectedFailure failure;
    return failure;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFailurePresentation,
    ::testing::Values(
        Presentation{"notFound", ProfileNotFoundFailure{}, {QStringLiteral("Profile not found")}},
        Presentation{"cancelled",
                     ProfileCancelByUserFailure{},
                     {QStringLiteral("Canceled by user"),
                      QStringLiteral("HTTP request for getting profile content canceled by user.")}},
        Presentation{"invalidWithMessage",
                     ProfileInvalidConfigFailure{{}, QStringLiteral("FAILED no outbound"), std::nullopt},
                     {QStringLiteral("Invalid configs"), QStringLiteral("FAILED no outbound")}},
        Presentation{"invalidFromTheOptions",
                     ProfileInvalidConfigFailure{{}, QStringLiteral("ignored"), optionFailure()},
                     {QStringLiteral("Unexpected error")}},
        Presentation{"tooLarge",
                     ProfileTooLargeFailure{{}, 32'700'000, 16 * 1024 * 1024},
                     {QStringLiteral("The profile is 31.19MiB, larger than the 16MiB a profile can hold")}},
        Presentation{"tooManyValues",
                     ProfileTooManyValuesFailure{{}, 500000},
                     {QStringLiteral("The profile holds more than the 500000 JSON values a profile can hold")}},
        Presentation{"noServer",
                     ProfileNoServerFailure{},
                     {QStringLiteral("No server found: the content holds neither a share link nor a configuration "
                                     "with a proxy outbound")}},
        Presentation{"unexpectedWithoutError", unexpectedProfileFailure(nullptr), {QStringLiteral("Unexpected error")}},
        Presentation{"unexpectedWrappingAFailure",
                     unexpectedProfileFailure(makeErrorPtr(ProfileFailure(ProfileNotFoundFailure{}))),
                     {QStringLiteral("Profile not found")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The core's bound on JSON values and content without an outbound, after its response code, are those failures; any
// other refusal keeps the core's reason without the name of the response code.
TEST(ProfileFailure, ACoreRefusalOfTheConfigurationIsNamedByItsCause) {
    const auto invalid = [](const char* text) {
        return ProfileFailure(ProfileInvalidConfigFailure{{}, QString::fromUtf8(text), std::nullopt});
    };
    const struct {
        const char* refusal;
        ProfileFailure failure;
    } cases[] = {
        {"FAILED the profile holds more than 500000 JSON values", ProfileTooManyValuesFailure{{}, 500000}},
        // Content without any outbound: share-link text, JSON without proxy outbounds or without the list.
        {"FAILED no supported outbound in the profile", ProfileNoServerFailure{}},
        {"FAILED configuration has no proxy outbound", ProfileNoServerFailure{}},
        {"FAILED configuration has no \"outbounds\" list", ProfileNoServerFailure{}},
        {"FAILED configuration has no proxy outbound here", invalid("configuration has no proxy outbound here")},
        {"FAILED the profile holds more than 500000 JSON values in a selector",
         invalid("the profile holds more than 500000 JSON values in a selector")},
        {"FAILED the profile holds more than many JSON values",
         invalid("the profile holds more than many JSON values")},
    };
    for (const auto& [refusal, failure] : cases)
        EXPECT_EQ(configRefusalFailure(QString::fromUtf8(refusal)), failure) << refusal;
}

TEST(ProfilesSort, PresentsInEnglish) {
    const Translations t;
    EXPECT_EQ(present(ProfilesSort::lastUpdate, t), QStringLiteral("Recently updated"));
    EXPECT_EQ(present(ProfilesSort::name, t), QStringLiteral("Alphabetically"));
}

TEST(ProfileEntity, TextFormMasksTheLink) {
    const ProfileEntity profile = RemoteProfileEntity{
        .id = QStringLiteral("7d9d1c2e-0000-4000-8000-000000000001"),
        .active = true,
        .name = QStringLiteral("Home"),
        .url = QStringLiteral("https://user:secret@sub.example/s?token=abc"),
        .lastUpdate = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC),
    };
    const QString text = textOf(profile);
    EXPECT_TRUE(text.startsWith(QStringLiteral("ProfileEntity.remote(id: 7d9d1c2e-0000-4000-8000-000000000001, "
                                               "active: true, name: Home, url: https://***@sub.example/s?***, ")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    EXPECT_FALSE(text.contains(QStringLiteral("abc")));
}

} // namespace
} // namespace zelno::test
