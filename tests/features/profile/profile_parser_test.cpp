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

TEST(ProfileName, LocalProfileWithoutNameAndFileFailsTheParse) {
    QTemporaryDir folder;
    const auto result =
        ProfileParser::parse(LocalProfileEntity{.id = QStringLiteral("id")}, folder.filePath(QStringLiteral("gone")));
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
