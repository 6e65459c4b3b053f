#include "features/profile/data/profile_data_mapper.h"
#include "features/profile/data/profile_parser.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

HeaderMap headers(std::initializer_list<std::pair<const char*, const char*>> entries) {
    HeaderMap map;
    for (const auto& [name, value] : entries)
        map.set(QString::fromLatin1(name), QString::fromUtf8(value));
    return map;
}

RemoteProfileEntity remote(QString url, HeaderMap populated = {}, std::optional<UserOverride> user = std::nullopt) {
    return RemoteProfileEntity{.id = QStringLiteral("id"),
                               .active = true,
                               .url = std::move(url),
                               .populatedHeaders = std::move(populated),
                               .userOverride = std::move(user)};
}

// The profile as parse derives it; fails the test on a failure.
ProfileEntity parsed(const ProfileEntity& profile, const QString& path = {}) {
    const auto result = ProfileParser::parse(profile, path);
    EXPECT_TRUE(result) << textOf(result.error()).toStdString();
    return result ? *result : profile;
}

struct HeaderCase {
    const char* name;
    QString content;
    std::optional<HeaderMap> http;
    QString title;
};

class HeaderPrecedence : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderPrecedence, NamesTheProfile) {
    const auto& c = GetParam();
    const HeaderMap kept = ProfileParser::populateHeaders(c.content, c.http);
    const auto profile = parsed(remote(QStringLiteral("https://sub.example/fallback"), kept));
    EXPECT_EQ(profile.name(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderPrecedence,
    ::testing::Values(
        HeaderCase{"httpHeaderWins", QStringLiteral("vless://a@b:1\n#profile-title: Main\n"),
                   headers({{"profile-title", "Other"}}), QStringLiteral("Other")},
        HeaderCase{"contentHeaderWithoutHttpOne", QStringLiteral("vless://a@b:1\n#profile-title: Main\n"), std::nullopt,
                   QStringLiteral("Main")},
        HeaderCase{"eleventhLineIsIgnored", QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n#profile-title: Late\n"),
                   std::nullopt, QStringLiteral("fallback")},
        HeaderCase{"tenthLineCounts", QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n#profile-title: Tenth\n"),
                   std::nullopt, QStringLiteral("Tenth")},
        HeaderCase{"mixedCaseKeyWithBlank", QStringLiteral("# Profile-Title : X\r\nvless://a@b:1"), std::nullopt,
                   QStringLiteral("X")},
        HeaderCase{"slashComment", QStringLiteral("//profile-title: Slashed\n"), std::nullopt,
                   QStringLiteral("Slashed")},
        HeaderCase{"laterLineReplacesEarlier", QStringLiteral("#profile-title: First\n#profile-title: Second\n"),
                   std::nullopt, QStringLiteral("Second")},
        // "#profile-title: Coded\nvless://a@b:1" as Base64.
        HeaderCase{"base64Content", QStringLiteral("I3Byb2ZpbGUtdGl0bGU6IENvZGVkCnZsZXNzOi8vYUBiOjE="), std::nullopt,
                   QStringLiteral("Coded")},
        HeaderCase{"emptyHttpValueIsDropped", QStringLiteral("#profile-title: Main\n"),
                   headers({{"profile-title", ""}}), QStringLiteral("fallback")},
        HeaderCase{"unknownHeaderIsDropped", QStringLiteral("#x-title: Main\n"), std::nullopt,
                   QStringLiteral("fallback")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PopulateHeaders, KeepsOnlyTheNineProviderHeadersHttpFirst) {
    const HeaderMap http = headers({{"content-type", "text/plain"},
                                    {"subscription-userinfo", "upload=1; download=2; total=3; expire=0"},
                                    {"profile-update-interval", "12"}});
    const HeaderMap kept = ProfileParser::populateHeaders(
        QStringLiteral("#profile-update-interval: 24\n#support-url: https://help.example\n#secret: x\n"), http);
    EXPECT_EQ(kept.toJson().dump(), R"({"subscription-userinfo":"upload=1; download=2; total=3; expire=0",)"
                                    R"("profile-update-interval":"12","support-url":"https://help.example"})");
}

struct NameCase {
    const char* name;
    QString url;
    HeaderMap headers;
    std::optional<UserOverride> user;
    QString expected;
};

class ProfileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProfileName, ComesFromTheFirstSourceThatGivesOne) {
    const auto& c = GetParam();
    EXPECT_EQ(parsed(remote(c.url, c.headers, c.user)).name(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileName,
    ::testing::Values(NameCase{"userNameWins", QStringLiteral("https://s.example/a#Frag"),
                               headers({{"profile-title", "T"}}), UserOverride{.name = QStringLiteral("Mine")},
                               QStringLiteral("Mine")},
                      NameCase{"blankUserNameGivesTheDefault", QStringLiteral("https://s.example/a#Frag"),
                               headers({{"profile-title", "T"}}), UserOverride{.name = QStringLiteral("   ")},
                               QStringLiteral("Remote Profile")},
                      NameCase{"titleTrimmed", QStringLiteral("https://s.example/a"),
                               headers({{"profile-title", "  Title  "}}), std::nullopt, QStringLiteral("Title")},
                      // "Мой VPN" in UTF-8 and Base64; not trimmed.
                      NameCase{"base64Title", QStringLiteral("https://s.example/a"),
                               headers({{"profile-title", "base64:0JzQvtC5IFZQTiA="}}), std::nullopt,
                               QString::fromUtf8("Мой VPN ")},
                      NameCase{"contentDisposition", QStringLiteral("https://s.example/a"),
                               headers({{"content-disposition", R"(attachment; filename="family.yaml")"}}),
                               std::nullopt, QStringLiteral("family.yaml")},
                      NameCase{"fragmentDecoded",
                               QStringLiteral("https://s.example/a#Quartz%20Lane"),
                               {},
                               std::nullopt,
                               QStringLiteral("Quartz Lane")},
                      NameCase{"fragmentKeepsWhatIsNoEscape",
                               QStringLiteral("https://s.example/a#My%20Sub%FF+100%"),
                               {},
                               std::nullopt,
                               QStringLiteral("My Sub%FF+100%")},
                      NameCase{"lastPieceWithoutFileEnding",
                               QStringLiteral("https://s.example/get/list.txt?token=1"),
                               {},
                               std::nullopt,
                               QStringLiteral("list")},
                      NameCase{"queryStaysWithoutFileEnding",
                               QStringLiteral("https://s.example/sub?token=1"),
                               {},
                               std::nullopt,
                               QStringLiteral("sub?token=1")},
                      NameCase{"trailingSlash",
                               QStringLiteral("https://s.example/sub/"),
                               {},
                               std::nullopt,
                               QStringLiteral("Remote Profile")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileName, BadBase64TitleFailsTheParse) {
    const auto result = ProfileParser::parse(
        remote(QStringLiteral("https://s.example/a"), headers({{"profile-title", "base64:%%"}})), QString());
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(result.error()));
}

TEST(ProfileName, LocalProfileWithoutNameTakesTheProtocolOfItsFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("vless://id@host:443#My%20Node\nvmess://x\n");
    file.close();
    const ProfileEntity local = LocalProfileEntity{.id = QStringLiteral("id")};
    EXPECT_EQ(parsed(local, path).name(), QStringLiteral("My Node"));
}

struct InfoCase {
    const char* name;
    QString text;
    // None: no figures; a failure is tested apart.
    std::optional<std::array<qint64, 4>> figures;
};

class SubscriptionUserinfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(SubscriptionUserinfo, GivesTheFigures) {
    const auto& c = GetParam();
    const auto profile = parsed(remote(QStringLiteral("https://s.example/a"),
                                       headers({{"subscription-userinfo", c.text.toUtf8().constData()}})));
    const auto& info = profile.remote()->subInfo;
    ASSERT_EQ(info.has_value(), c.figures.has_value());
    if (!info)
        return;
    const auto& [upload, download, total, expire] = *c.figures;
    EXPECT_EQ(info->upload, upload);
    EXPECT_EQ(info->download, download);
    EXPECT_EQ(info->total, total);
    EXPECT_EQ(info->expire.toSecsSinceEpoch(), expire);
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kNever = SubscriptionInfo::neverExpiresSeconds;
constexpr qint64 kUnlimited = SubscriptionInfo::unlimitedTotal;

INSTANTIATE_TEST_SUITE_P(
    Cases, SubscriptionUserinfo,
    ::testing::Values(
        InfoCase{"integers", QStringLiteral("upload=100; download=200; total=1000; expire=1767225600"),
                 std::array<qint64, 4>{100, 200, 1000, 1767225600}},
        InfoCase{"zerosMeanUnlimitedAndNever", QStringLiteral("upload=100;download=200;total=0;expire=0"),
                 std::array<qint64, 4>{100, 200, kUnlimited, kNever}},
        InfoCase{"emptyValuesOfPresentKeys", QStringLiteral("upload=1;download=2;total=;expire="),
                 std::array<qint64, 4>{1, 2, kUnlimited, kNever}},
        InfoCase{"realsTruncated", QStringLiteral("upload=1.9;download=2.5e3;total=10.99;expire=1767225600.7"),
                 std::array<qint64, 4>{1, 2500, 10, 1767225600}},
        InfoCase{"hugeAndInfiniteFiguresHeld",
                 QStringLiteral("upload=1e300;download=-inf;total=99999999999999999999;expire=1e300"),
                 std::array<qint64, 4>{kMax, std::numeric_limits<qint64>::min(), kMax, 253402300799}},
        InfoCase{"onlyUploadAndDownload", QStringLiteral("upload=1;download=2"), std::nullopt},
        InfoCase{"uploadWithoutValue", QStringLiteral("upload=x;download=2;total=3;expire=4"), std::nullopt},
        InfoCase{"laterPartWins", QStringLiteral("upload=1;download=2;total=3;expire=4;upload=9"),
                 std::array<qint64, 4>{9, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubscriptionUserinfo, APartWithoutEqualsFailsTheParse) {
    for (const char* text : {"upload=1;download=2;total=3;expire=4;", "upload=1;download"}) {
        const auto result = ProfileParser::parse(
            remote(QStringLiteral("https://s.example/a"), headers({{"subscription-userinfo", text}})), QString());
        ASSERT_FALSE(result) << text;
        EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(result.error())) << text;
    }
}

TEST(SubscriptionUserinfo, ProviderLinksAreKeptOnlyWhenTheyAreLinks) {
    const auto profile = parsed(remote(QStringLiteral("https://s.example/a"),
                                       headers({{"subscription-userinfo", "upload=1;download=2;total=3;expire=4"},
                                                {"profile-web-page-url", "https://panel.example/me"},
                                                {"support-url", "tg:help"}})));
    EXPECT_EQ(profile.remote()->subInfo->webPageUrl, QStringLiteral("https://panel.example/me"));
    EXPECT_EQ(profile.remote()->subInfo->supportUrl, std::nullopt);
    const auto withoutFigures = parsed(
        remote(QStringLiteral("https://s.example/a"), headers({{"profile-web-page-url", "https://panel.example"}})));
    EXPECT_EQ(withoutFigures.remote()->subInfo, std::nullopt);
}

struct IntervalCase {
    const char* name;
    std::optional<UserOverride> user;
    const char* header;
    std::optional<Millis> interval;
};

class UpdateInterval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(UpdateInterval, IsDerived) {
    const auto& c = GetParam();
    HeaderMap map;
    if (c.header)
        map.set(QStringLiteral("profile-update-interval"), QString::fromLatin1(c.header));
    const auto options = parsed(remote(QStringLiteral("https://s.example/a"), map, c.user)).remote()->options;
    EXPECT_EQ(options ? std::optional(options->updateInterval) : std::nullopt, c.interval);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateInterval,
    ::testing::Values(
        IntervalCase{"provider", std::nullopt, "12", Millis(12h)},
        IntervalCase{"userWins", UserOverride{.updateInterval = 3}, "12", Millis(3h)},
        IntervalCase{"userZeroLeavesTheProvider", UserOverride{.updateInterval = 0}, "12", Millis(12h)},
        IntervalCase{"disabledDropsTheProvider", UserOverride{.isAutoUpdateDisable = true}, "12", std::nullopt},
        IntervalCase{"disabledDropsTheUsers", UserOverride{.isAutoUpdateDisable = true, .updateInterval = 5}, nullptr,
                     std::nullopt},
        IntervalCase{"none", std::nullopt, nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateInterval, NonIntegerProviderIntervalFailsTheParse) {
    const auto result = ProfileParser::parse(
        remote(QStringLiteral("https://s.example/a"), headers({{"profile-update-interval", "12.5"}})), QString());
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(result.error()));
}

TEST(Parse, SetsTheLastUpdateAndKeepsHeadersAndOverride) {
    VirtualScheduler time;
    const HeaderMap map = headers({{"profile-title", "T"}});
    const UserOverride user{.enableWarp = true};
    const auto profile = parsed(remote(QStringLiteral("https://s.example/a"), map, user));
    EXPECT_EQ(profile.lastUpdate(), time.wallNow());
    EXPECT_EQ(profile.populatedHeaders(), map);
    EXPECT_EQ(profile.userOverride(), user);
}

struct ProtocolCase {
    const char* name;
    const char* content;
    const char* protocol;
};

class ProtocolName : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(ProtocolName, OfTheFirstKnownLink) {
    EXPECT_EQ(ProfileParser::protocol(QString::fromUtf8(GetParam().content)), QString::fromUtf8(GetParam().protocol));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolName,
    ::testing::Values(ProtocolCase{"vmessNeverLabelled", "vmess://abc#Label\nvless://x@h:1#Other", "VMess"},
                      ProtocolCase{"vlessLabelDecoded", "vless://x@h:1#My%20Node", "My Node"},
                      ProtocolCase{"labelCutAtArrow", "trojan://x@h:1#DE -> Relay", "DE"},
                      ProtocolCase{"plusStays", "ss://x@h:1#a+b", "a+b"},
                      ProtocolCase{"schemeWithoutLabel", "hy2://x@h:1", "Hysteria2"},
                      ProtocolCase{"upperCaseScheme", "TUIC://x@h:1", "TUIC"},
                      ProtocolCase{"wireGuardFile", "[Interface]\nPrivateKey = k\n", "WireGuard"},
                      ProtocolCase{"skipsOtherLines", "# comment\nhttps://x\nmieru://x@h:1", "Mieru"},
                      ProtocolCase{"unknown", "just text", "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OverrideCase {
    const char* name;
    HeaderMap headers;
    std::optional<UserOverride> user;
    const char* text;
};

class OverrideText : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(OverrideText, IsCompactJson) {
    const auto& c = GetParam();
    EXPECT_EQ(ProfileParser::profileOverride(c.headers, c.user), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideText,
    ::testing::Values(
        OverrideCase{"nothingAsked", headers({{"profile-title", "T"}}), std::nullopt, "{}"},
        OverrideCase{"warpHeader", headers({{"enable-warp", "true"}}), std::nullopt,
                     R"({"chain-status":"extra_security","extra-security":{"mode":"warp"}})"},
        OverrideCase{"psiphonBeatsWarp", headers({{"enable-warp", "true"}}), UserOverride{.enablePsiphon = true},
                     R"({"chain-status":"extra_security","extra-security":{"mode":"psiphon"}})"},
        OverrideCase{
            "fragmentFromUser", {}, UserOverride{.enableFragment = true}, R"({"tls-tricks":{"enable-fragment":true}})"},
        OverrideCase{"onlyExactTrue", headers({{"enable-warp", "TRUE"}, {"enable-fragment", "1"}}), std::nullopt,
                     "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverrideText, FromARecordsStoredColumns) {
    auto record = ProfileEntriesCompanion::insert(QStringLiteral("id"), ProfileType::local, true, QStringLiteral("n"),
                                                  QDateTime::currentDateTime());
    record.populatedHeaders = std::optional<QString>(QStringLiteral(R"({"enable-fragment":"true"})"));
    record.userOverride = std::optional<QString>(UserOverride{.enableWarp = true}.toStr());
    EXPECT_EQ(ProfileParser::profileOverrideHelper(record),
              QStringLiteral(R"({"chain-status":"extra_security","extra-security":{"mode":"warp"},)"
                             R"("tls-tricks":{"enable-fragment":true}})"));
}

TEST(ProfileDataMapper, RecordsAndRowsRoundTrip) {
    const QDateTime now(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    const RemoteProfileEntity profile{
        .id = QStringLiteral("r"),
        .active = true,
        .name = QStringLiteral("Remote"),
        .url = QStringLiteral(" https://s.example/a "),
        .lastUpdate = now,
        .options = ProfileOptions{Millis(12h)},
        .subInfo = SubscriptionInfo{1, 2, 3, now.addDays(3), QStringLiteral("https://w.example"), std::nullopt},
        .populatedHeaders = headers({{"profile-title", "Remote"}}),
        .userOverride = UserOverride{.name = QStringLiteral("Remote")},
    };
    const auto insert = ProfileDataMapper::toInsertEntry(profile);
    EXPECT_EQ(insert.populatedHeaders.value(), QStringLiteral(R"({"profile-title":"Remote"})"));
    EXPECT_EQ(insert.url.value(), QStringLiteral(" https://s.example/a "));
    ProfileEntry row{QStringLiteral("r"),
                     ProfileType::remote,
                     true,
                     QStringLiteral("Remote"),
                     insert.url.value(),
                     now,
                     Millis(12h),
                     1,
                     2,
                     3,
                     now.addDays(3),
                     QStringLiteral("https://w.example"),
                     std::nullopt,
                     insert.populatedHeaders.value(),
                     insert.userOverride.value()};
    EXPECT_EQ(ProfileDataMapper::toEntity(row), ProfileEntity(profile));

    const auto update = ProfileDataMapper::toUpdateEntry(profile);
    EXPECT_FALSE(update.id.isPresent());
    EXPECT_FALSE(update.type.isPresent());
    EXPECT_FALSE(update.active.isPresent());
    EXPECT_FALSE(update.url.isPresent());
    EXPECT_EQ(update.total.value(), 3);

    const ProfileEntity local =
        LocalProfileEntity{.id = QStringLiteral("l"), .name = QStringLiteral("L"), .lastUpdate = now};
    const auto localInsert = ProfileDataMapper::toInsertEntry(local);
    for (const auto* column : {&localInsert.url, &localInsert.populatedHeaders}) {
        EXPECT_TRUE(column->isPresent());
        EXPECT_EQ(column->value(), std::nullopt);
    }
    EXPECT_TRUE(localInsert.total.isPresent());
    EXPECT_EQ(localInsert.total.value(), std::nullopt);
    EXPECT_FALSE(ProfileDataMapper::toUpdateEntry(local).total.isPresent());
}

TEST(ProfileDataMapper, RowsThatCannotBeReadFail) {
    ProfileEntry row{
        .id = QStringLiteral("r"), .name = QStringLiteral("R"), .lastUpdate = QDateTime::currentDateTime()};
    EXPECT_THROW(ProfileDataMapper::toEntity(row), std::exception) << "a remote row without a link";
    row.url = QStringLiteral("https://s.example");
    row.populatedHeaders = QStringLiteral("[1]");
    EXPECT_THROW(ProfileDataMapper::toEntity(row), std::exception);
    row.populatedHeaders = std::nullopt;
    row.userOverride = QStringLiteral(R"({"enableWarp":"yes"})");
    EXPECT_THROW(ProfileDataMapper::toEntity(row), std::exception);
    row.userOverride = std::nullopt;
    row.upload = 1;
    row.download = 2;
    row.total = 3;
    EXPECT_EQ(ProfileDataMapper::toEntity(row).remote()->subInfo, std::nullopt) << "no expiry, no figures";
}

} // namespace
} // namespace zelno::test
