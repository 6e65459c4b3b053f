#include "core/db/app_proxy_entries_table.h"
#include "core/db/db_error.h"
#include "core/db/profile_entries_table.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;

const QDateTime updated(QDate(2024, 5, 1), QTime(10, 20, 30, 123), Qt::UTC);

ProfileEntry remoteEntry() {
    ProfileEntry entry;
    entry.id = QStringLiteral("p1");
    entry.type = ProfileType::remote;
    entry.active = true;
    entry.name = QStringLiteral("Sub");
    entry.url = QStringLiteral("https://user:secret@sub.example.com/path?token=abc#Sub");
    entry.lastUpdate = updated;
    entry.updateInterval = 1h;
    entry.total = 100;
    return entry;
}

SqlRow storedRow(const QString& prefix, const QString& type, const SqlValue& name) {
    QStringList names;
    for (const char* column :
         {"id", "type", "active", "name", "url", "last_update", "update_interval", "upload", "download", "total",
          "expire", "web_page_url", "support_url", "populated_headers", "user_override"})
        names << prefix + QString::fromLatin1(column);
    return SqlRow(names, {SqlValue("p1"), SqlValue(type), SqlValue(5), name, SqlValue(),
                          SqlValue("2024-05-01T10:20:30.123Z"), SqlValue(3600), SqlValue(), SqlValue(), SqlValue(100),
                          SqlValue(), SqlValue(), SqlValue(), SqlValue(), SqlValue()});
}

TEST(DbProfileEntryMapping, ReadsEveryColumnWithAndWithoutPrefix) {
    ProfileEntry expected = remoteEntry();
    expected.url = std::nullopt;
    EXPECT_EQ(ProfileEntriesTable().map(storedRow({}, QStringLiteral("remote"), SqlValue("Sub"))), expected);
    EXPECT_EQ(ProfileEntriesTable().map(storedRow(QStringLiteral("p."), QStringLiteral("remote"), SqlValue("Sub")),
                                        QStringLiteral("p")),
              expected);
}

TEST(DbProfileEntryMapping, FailsOnAnUnknownTypeOrARequiredNone) {
    const std::vector<SqlRow> bad{storedRow({}, QStringLiteral("cloud"), SqlValue("Sub")),
                                  storedRow({}, QStringLiteral("remote"), SqlValue())};
    for (const auto& row : bad) {
        try {
            ProfileEntriesTable().map(row);
            ADD_FAILURE() << "mapped";
        } catch (const DbError& error) {
            EXPECT_EQ(error.kind(), DbError::Kind::unreadableRow);
        }
    }
}

TEST(DbProfileEntryText, MasksLinkSecrets) {
    EXPECT_EQ(textOf(remoteEntry()),
              QStringLiteral("ProfileEntry(id: p1, type: ProfileType.remote, active: true, name: Sub, "
                             "url: https://***@sub.example.com/path?***#Sub, lastUpdate: 2024-05-01 10:20:30.123Z, "
                             "updateInterval: 1:00:00.000000, upload: null, download: null, total: 100, expire: null, "
                             "webPageUrl: null, supportUrl: null, populatedHeaders: null, userOverride: null)"));
}

TEST(DbProfileEntryText, CompanionMasksLinksToo) {
    auto companion = ProfileEntriesCompanion::insert(QStringLiteral("p1"), ProfileType::local, false,
                                                     QStringLiteral("Mine"), updated);
    companion.url = QStringLiteral("vless://uuid@host:443?security=reality&pbk=key#Name");
    companion.updateInterval = std::nullopt;
    EXPECT_EQ(textOf(companion),
              QStringLiteral("ProfileEntriesCompanion(id: Value(p1), type: Value(ProfileType.local), "
                             "active: Value(false), name: Value(Mine), url: Value(vless://***@host:443?***#Name), "
                             "lastUpdate: Value(2024-05-01 10:20:30.123Z), updateInterval: Value(null), "
                             "upload: Value.absent(), download: Value.absent(), total: Value.absent(), "
                             "expire: Value.absent(), webPageUrl: Value.absent(), supportUrl: Value.absent(), "
                             "populatedHeaders: Value.absent(), userOverride: Value.absent(), rowid: Value.absent())"));
}

TEST(DbProfileEntryEquality, ComparesInstantsWithTheirUtcFlag) {
    const ProfileEntry entry = remoteEntry();
    ProfileEntry sameInstantLocal = entry;
    sameInstantLocal.lastUpdate = entry.lastUpdate.toLocalTime();
    EXPECT_EQ(entry, remoteEntry());
    EXPECT_EQ(qHash(entry), qHash(remoteEntry()));
    EXPECT_NE(entry, sameInstantLocal);
    ProfileEntry otherInterval = entry;
    otherInterval.updateInterval = std::nullopt;
    EXPECT_NE(entry, otherInterval);
}

TEST(DbProfileEntryColumns, LeavesOutNoneOnlyWhenAsked) {
    ProfileEntry entry = remoteEntry();
    entry.url = std::nullopt;
    const auto has = [](const std::vector<ColumnAssignment>& columns, const char* name) {
        return std::any_of(columns.begin(), columns.end(),
                           [&](const ColumnAssignment& column) { return column.column == QLatin1String(name); });
    };
    const auto absent = entry.toColumns(true);
    const auto withNulls = entry.toColumns(false);
    EXPECT_FALSE(has(absent, "url"));
    EXPECT_TRUE(has(absent, "id"));
    EXPECT_EQ(absent.size(), 7u);
    EXPECT_EQ(withNulls.size(), 15u);
    EXPECT_EQ(withNulls.at(4), (ColumnAssignment{QStringLiteral("url"), SqlValue()}));
    EXPECT_EQ(withNulls.at(5), (ColumnAssignment{QStringLiteral("last_update"), SqlValue("2024-05-01T10:20:30.123Z")}));
    EXPECT_EQ(withNulls.at(6), (ColumnAssignment{QStringLiteral("update_interval"), SqlValue(3600)}));
}

TEST(DbProfileEntryJson, KeysInOrderWithMillisecondDates) {
    EXPECT_EQ(remoteEntry().toJson().dump(),
              R"({"id":"p1","type":"remote","active":true,"name":"Sub",)"
              R"("url":"https://user:secret@sub.example.com/path?token=abc#Sub","lastUpdate":1714558830123,)"
              R"("updateInterval":3600,"upload":null,"download":null,"total":100,"expire":null,"webPageUrl":null,)"
              R"("supportUrl":null,"populatedHeaders":null,"userOverride":null})");
}

TEST(DbAppProxyEntryRow, MapsTextAndCompanion) {
    const SqlRow row({QStringLiteral("mode"), QStringLiteral("pkg_name"), QStringLiteral("flags")},
                     {SqlValue("exclude"), SqlValue("org.example"), SqlValue(5)});
    const AppProxyEntry entry = AppProxyEntriesTable().map(row);
    EXPECT_EQ(entry, (AppProxyEntry{AppProxyMode::exclude, QStringLiteral("org.example"), 5}));
    EXPECT_EQ(textOf(entry),
              QStringLiteral("AppProxyEntry(mode: AppProxyMode.exclude, pkgName: org.example, flags: 5)"));
    EXPECT_EQ(entry.copyWith(1).flags, 1);
    EXPECT_EQ(entry.toJson().dump(), R"({"mode":"exclude","pkgName":"org.example","flags":5})");
    EXPECT_EQ(textOf(entry.toCompanion()),
              QStringLiteral("AppProxyEntriesCompanion(mode: Value(AppProxyMode.exclude), pkgName: Value(org.example), "
                             "flags: Value(5), rowid: Value.absent())"));
    EXPECT_THROW(AppProxyEntriesTable().map(SqlRow(row.names(), {SqlValue("both"), SqlValue("x"), SqlValue(0)})),
                 DbError);
}

} // namespace
} // namespace zelno
