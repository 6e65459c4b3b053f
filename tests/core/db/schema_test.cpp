#include "core/db/db.h"
#include "core/db/db_schema.h"
#include "core/db/profile_entries_table.h"
#include "sqlite_file.h"
#include "stored_profiles.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno {
namespace {

const QString profileDdl = QStringLiteral(
    R"(CREATE TABLE IF NOT EXISTS "profile_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
    R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, "url" TEXT NULL, )"
    R"("last_update" TEXT NOT NULL, "update_interval" INTEGER NULL, "upload" INTEGER NULL, "download" INTEGER NULL, )"
    R"("total" INTEGER NULL, "expire" TEXT NULL, "web_page_url" TEXT NULL, "support_url" TEXT NULL, )"
    R"("populated_headers" TEXT NULL, "user_override" TEXT NULL, PRIMARY KEY ("id"));)");
const QString appProxyDdl =
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "app_proxy_entries" ("mode" TEXT NOT NULL, "pkg_name" TEXT NOT NULL, )"
                   R"("flags" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY ("mode", "pkg_name"));)");

// SQLite keeps the statement without "IF NOT EXISTS" and without the final ";".
QString stored(QString ddl) {
    ddl.replace(QStringLiteral("IF NOT EXISTS "), QString());
    ddl.chop(1);
    return ddl;
}

TEST(DbNewFile, CreateStatementsAreExact) {
    EXPECT_EQ(DbSchema::profileEntries().createStatement(), profileDdl);
    EXPECT_EQ(DbSchema::appProxyEntries().createStatement(), appProxyDdl);
}

TEST(DbNewFile, NewFileHoldsExactlyBothTablesAtVersionSix) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/db.sqlite")));
    {
        Db db(path);
        EXPECT_TRUE(test::storedProfiles(db).empty());
    }
    const test::SqliteFile file(path);
    EXPECT_EQ(file.schema(), (QStringList{QStringLiteral("app_proxy_entries: ") + stored(appProxyDdl),
                                          QStringLiteral("profile_entries: ") + stored(profileDdl)}));
    EXPECT_EQ(file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")),
              (std::vector<QStringList>{{QStringLiteral("profile_entries")}, {QStringLiteral("app_proxy_entries")}}));
    EXPECT_EQ(file.userVersion(), 6);
}

TEST(DbNewFile, NothingIsOpenedBeforeTheFirstStatement) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    {
        Db db(path);
        test::waitUntil([] { return false; }, Millis(50));
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace zelno
