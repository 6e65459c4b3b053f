#include "core/db/db.h"
#include "core/db/profile_entries_table.h"
#include "sqlite_file.h"
#include "stored_profiles.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace zelno {
namespace {

// The layouts older versions of the program wrote.
const QString profileV1 = QStringLiteral(
    R"(CREATE TABLE "profile_entries" ("id" TEXT NOT NULL, "active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), )"
    R"("name" TEXT NOT NULL, "url" TEXT NULL, "last_update" TEXT NOT NULL, "update_interval" INTEGER NULL, )"
    R"("upload" INTEGER NULL, "download" INTEGER NULL, "total" INTEGER NULL, "expire" TEXT NULL, )"
    R"("web_page_url" TEXT NULL, "support_url" TEXT NULL, PRIMARY KEY(id));)"
    R"(CREATE INDEX "profile_name" ON "profile_entries" ("name");)"
    R"(INSERT INTO "profile_entries" VALUES ('a', 1, 'First', 'https://x.example/sub', '2023-01-01T00:00:00.000Z', )"
    R"(3600, 1, 2, 3, NULL, 'https://x.example', NULL);)"
    R"(INSERT INTO "profile_entries" VALUES ('b', 0, 'Second', NULL, '2023-02-01T00:00:00.000Z', )"
    R"(NULL, NULL, NULL, NULL, NULL, NULL, NULL);)");
const QString profileV2 = QStringLiteral(
    R"(CREATE TABLE "profile_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
    R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, "url" TEXT NULL, )"
    R"("last_update" TEXT NOT NULL, "update_interval" INTEGER NULL, "upload" INTEGER NULL, "download" INTEGER NULL, )"
    R"("total" INTEGER NULL, "expire" TEXT NULL, "web_page_url" TEXT NULL, "support_url" TEXT NULL, PRIMARY KEY(id));)"
    R"(INSERT INTO "profile_entries" VALUES ('a', 'remote', 1, 'First', 'https://x.example/sub', )"
    R"('2023-01-01T00:00:00.000Z', 3600, 1, 2, 3, NULL, 'https://x.example', NULL);)"
    R"(INSERT INTO "profile_entries" VALUES ('b', 'local', 0, 'Second', NULL, '2023-02-01T00:00:00.000Z', )"
    R"(NULL, NULL, NULL, NULL, NULL, NULL, NULL);)");
const QString geoV3 = QStringLiteral(
    R"(CREATE TABLE "geo_asset_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
    R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, "provider_name" TEXT NOT NULL, )"
    R"("version" TEXT NULL, "last_check" TEXT NULL, PRIMARY KEY(id), UNIQUE(name, provider_name));)"
    R"(INSERT INTO "geo_asset_entries" VALUES ('g', 'geoip', 1, 'geoip.db', 'maker', '1', NULL);)");
const QString addTestUrl = QStringLiteral(R"(ALTER TABLE "profile_entries" ADD COLUMN "test_url" TEXT NULL;)"
                                          R"(UPDATE "profile_entries" SET "test_url" = 'https://probe.example';)");
const QString profileV5 =
    profileV2 + QStringLiteral(R"(ALTER TABLE "profile_entries" ADD COLUMN "populated_headers" TEXT NULL;)"
                               R"(ALTER TABLE "profile_entries" ADD COLUMN "profile_override" TEXT NULL;)"
                               R"(ALTER TABLE "profile_entries" ADD COLUMN "user_override" TEXT NULL;)"
                               R"(UPDATE "profile_entries" SET "user_override" = '{"x":1}' WHERE id = 'a';)"
                               R"(CREATE TABLE "app_proxy_entries" ("mode" TEXT NOT NULL, )"
                               R"("pkg_name" TEXT NOT NULL, "flags" INTEGER NOT NULL DEFAULT 0, )"
                               R"(PRIMARY KEY(mode, pkg_name));)"
                               R"(INSERT INTO "app_proxy_entries" VALUES ('include', 'org.a', 5);)");

QString version(int number) {
    return QStringLiteral("PRAGMA user_version = %1;").arg(number);
}

const QStringList commonColumns{
    "id",     "type",     "active", "name",   "url",          "last_update", "update_interval",
    "upload", "download", "total",  "expire", "web_page_url", "support_url"};

struct MigrationCase {
    const char* label;
    QString fixture;
    QStringList trailingColumns;
    QString typeOfB;
    std::optional<QString> userOverrideOfA;
};

class DbMigration : public testing::TestWithParam<MigrationCase> {};

TEST_P(DbMigration, ReachesVersionSixKeepingTheRows) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    const test::SqliteFile file(path);
    file.exec(GetParam().fixture);

    Db db(path);
    const auto profiles = test::storedProfiles(db);

    EXPECT_EQ(file.userVersion(), 6);
    EXPECT_EQ(file.columns(QStringLiteral("profile_entries")), commonColumns + GetParam().trailingColumns);
    EXPECT_EQ(file.columns(QStringLiteral("app_proxy_entries")),
              (QStringList{QStringLiteral("mode"), QStringLiteral("pkg_name"), QStringLiteral("flags")}));
    EXPECT_TRUE(file.rows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'geo_asset_entries'")).empty());

    ASSERT_EQ(profiles.size(), 2u);
    const ProfileEntry& a = profiles[0];
    EXPECT_EQ(a.id, QStringLiteral("a"));
    EXPECT_EQ(a.type, ProfileType::remote);
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.name, QStringLiteral("First"));
    EXPECT_EQ(a.url, QStringLiteral("https://x.example/sub"));
    EXPECT_EQ(a.lastUpdate, QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(a.updateInterval, std::chrono::seconds(3600));
    EXPECT_EQ(a.upload, 1);
    EXPECT_EQ(a.total, 3);
    EXPECT_EQ(a.webPageUrl, QStringLiteral("https://x.example"));
    EXPECT_EQ(a.userOverride, GetParam().userOverrideOfA);
    EXPECT_EQ(a.populatedHeaders, std::nullopt);
    EXPECT_EQ(nameOf(profiles[1].type), GetParam().typeOfB);
    EXPECT_EQ(profiles[1].url, std::nullopt);
}

const QStringList migratedTail{QStringLiteral("user_override"), QStringLiteral("populated_headers")};

INSTANTIATE_TEST_SUITE_P(
    DbVersions, DbMigration,
    testing::Values(MigrationCase{"v1", profileV1 + version(1), migratedTail, QStringLiteral("remote"), std::nullopt},
                    MigrationCase{"v2", profileV2 + version(2), migratedTail, QStringLiteral("local"), std::nullopt},
                    MigrationCase{"v3", profileV2 + geoV3 + version(3), migratedTail, QStringLiteral("local"),
                                  std::nullopt},
                    MigrationCase{"v3WithTestUrl", profileV2 + geoV3 + addTestUrl + version(3), migratedTail,
                                  QStringLiteral("local"), std::nullopt},
                    MigrationCase{"v4", profileV2 + geoV3 + addTestUrl + version(4), migratedTail,
                                  QStringLiteral("local"), std::nullopt},
                    MigrationCase{"v5",
                                  profileV5 + version(5),
                                  {QStringLiteral("populated_headers"), QStringLiteral("user_override")},
                                  QStringLiteral("local"),
                                  QStringLiteral(R"({"x":1})")}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DbMigration, VersionOneRebuildKeepsItsIndex) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    const test::SqliteFile file(path);
    file.exec(profileV1 + version(1));
    Db db(path);
    test::storedProfiles(db);
    EXPECT_EQ(file.rows(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = 'profile_name'")),
              (std::vector<QStringList>{{QStringLiteral("profile_entries")}}));
    EXPECT_TRUE(file.rows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name LIKE 'tmp_for_copy_%'")).empty());
}

TEST(DbMigration, FailedStepLeavesTheFileAtItsVersionAndTheNextOpenMigrates) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    const test::SqliteFile file(path);
    // The view breaks the column rename of the step to 5 after the step has already dropped a table.
    file.exec(profileV2 + geoV3 + addTestUrl +
              QStringLiteral("CREATE VIEW \"assets\" AS SELECT * FROM geo_asset_entries;") + version(4));
    const QStringList before = file.schema();
    const QString failure = QStringLiteral("error in view assets: no such table: main.geo_asset_entries");
    {
        Db db(path);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                test::storedProfiles(db);
                ADD_FAILURE() << "opened";
            } catch (const DbError& error) {
                EXPECT_EQ(error.kind(), DbError::Kind::sqlite);
                EXPECT_EQ(error.message(), failure);
            }
        }
    }
    EXPECT_EQ(file.userVersion(), 4);
    EXPECT_EQ(file.schema(), before);
    EXPECT_EQ(file.rows(QStringLiteral("SELECT count(*) FROM geo_asset_entries")),
              (std::vector<QStringList>{{QStringLiteral("1")}}));

    file.exec(QStringLiteral("DROP VIEW \"assets\";"));
    Db reopened(path);
    EXPECT_EQ(test::storedProfiles(reopened).size(), 2u);
    EXPECT_EQ(file.userVersion(), 6);
}

TEST(DbMigration, NewerFileIsRefusedAndNeverWritten) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    const test::SqliteFile file(path);
    file.exec(profileV2 +
              QStringLiteral(R"(ALTER TABLE "profile_entries" ADD COLUMN "populated_headers" TEXT NULL;)"
                             R"(ALTER TABLE "profile_entries" ADD COLUMN "user_override" TEXT NULL;)"
                             R"(ALTER TABLE "profile_entries" ADD COLUMN "later" TEXT NULL;)") +
              version(7));
    const QStringList before = file.schema();
    Db db(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            test::storedProfiles(db);
            ADD_FAILURE() << "opened";
        } catch (const DbError& error) {
            EXPECT_EQ(error.kind(), DbError::Kind::newerSchema);
            EXPECT_EQ(error.message(), QStringLiteral("the database has schema version 7, newer than the 6 this "
                                                      "version knows"));
        }
    }
    EXPECT_EQ(file.userVersion(), 7);
    EXPECT_EQ(file.schema(), before);
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList{QStringLiteral("db.sqlite")});
}

struct SchemaCheckCase {
    const char* name;
    // Statements that make the file, or its raw bytes; neither leaves no file.
    std::optional<QString> sql;
    std::optional<QByteArray> bytes;
    // The version the check refuses the file with, when it does.
    std::optional<int> refused;
};

// The check runs before anything else touches the file: it only reads, and refuses only a newer schema (opening deals
// with a missing or damaged file).
TEST(DbMigration, TheSchemaCheckRefusesOnlyANewerFileAndNeverWrites) {
    const std::vector<SchemaCheckCase> cases{
        {"no file", std::nullopt, std::nullopt, std::nullopt},
        {"an older version", profileV5 + version(5), std::nullopt, std::nullopt},
        {"the current version", profileV5 + version(6), std::nullopt, std::nullopt},
        {"a newer version", profileV5 + version(7), std::nullopt, 7},
        {"a much newer version", profileV5 + version(1000), std::nullopt, 1000},
        {"not a database", std::nullopt, QByteArray(4096, 'z'), std::nullopt},
    };
    for (const SchemaCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        const QString path = Db::filePathIn(directory.path());
        if (c.sql)
            test::SqliteFile(path).exec(*c.sql);
        if (c.bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.bytes);
        }
        const auto contents = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = contents();
        const QStringList files = QDir(directory.path()).entryList(QDir::Files | QDir::Hidden);

        try {
            Db::requireKnownSchema(path);
            EXPECT_FALSE(c.refused) << "accepted";
        } catch (const NewerSchemaError& error) {
            ASSERT_TRUE(c.refused) << error.what();
            EXPECT_EQ(error.file(), QDir::toNativeSeparators(path));
            EXPECT_EQ(error.found(), *c.refused);
            EXPECT_EQ(error.known(), 6);
            EXPECT_EQ(error.kind(), DbError::Kind::newerSchema);
        }
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), files);
    }
}

struct DamagedCase {
    const char* name;
    // Turns a sound file of two profiles into the damaged one.
    std::function<void(const QString& path)> damage;
};

class DamagedDatabase : public testing::TestWithParam<DamagedCase> {};

// A file no start could open would stop every start: it is moved aside whole and the app goes on with an empty one.
TEST_P(DamagedDatabase, IsSetAsideAndAnEmptyOneIsStarted) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    test::SqliteFile(path).exec(profileV5 + version(5));
    {
        Db sound(path);
        ASSERT_EQ(test::storedProfiles(sound).size(), 2u);
    }
    GetParam().damage(path);
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QByteArray bytes = damaged.readAll();
    damaged.close();

    Db db(path);
    EXPECT_TRUE(test::storedProfiles(db).empty());
    const QString aside = test::runTask(db.run([](DbSession& session) { return session.setAsideFile(); }));
    EXPECT_TRUE(aside.startsWith(path + QStringLiteral(".bad-"))) << aside.toStdString();
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    EXPECT_EQ(test::SqliteFile(path).userVersion(), 6);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedDatabase,
                         testing::Values(DamagedCase{"Garbage",
                                                     [](const QString& path) {
                                                         QFile file(path);
                                                         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                                         file.write(QByteArray(8192, '\x5a'));
                                                     }},
                                         DamagedCase{"Truncated",
                                                     [](const QString& path) {
                                                         QFile file(path);
                                                         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                                         ASSERT_TRUE(file.resize(file.size() / 2));
                                                     }},
                                         DamagedCase{
                                             "NegativeVersion",
                                             [](const QString& path) { test::SqliteFile(path).exec(version(-1)); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DbMigration, ASoundFileIsNotSetAside) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    Db db(path);
    EXPECT_TRUE(test::storedProfiles(db).empty());
    EXPECT_EQ(test::runTask(db.run([](DbSession& session) { return session.setAsideFile(); })), QString());
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList{QStringLiteral("db.sqlite")});
}

} // namespace
} // namespace zelno
