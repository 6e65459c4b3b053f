#include "core/db/app_proxy_entries_table.h"
#include "core/db/db.h"
#include "core/db/profile_entries_table.h"
#include "sqlite_file.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;

const QDateTime updated(QDate(2024, 5, 1), QTime(10, 20, 30, 123), Qt::UTC);

class DbTest : public testing::Test {
protected:
    QTemporaryDir directory;
    QString path = Db::filePathIn(directory.path());
    Db db{path};
    ProfileEntriesTable profiles;
    AppProxyEntriesTable apps;

    ProfileEntriesCompanion profile(const QString& id, const QString& name) const {
        return ProfileEntriesCompanion::insert(id, ProfileType::remote, false, name, updated);
    }

    template <typename T> DbError errorOf(QCoro::Task<T> task) {
        try {
            test::runTask(std::move(task));
        } catch (const DbError& error) {
            return error;
        }
        ADD_FAILURE() << "no error";
        return DbError(DbError::Kind::badState, {});
    }
};

// Collects what a stream delivers.
template <typename T> struct Recorder {
    std::vector<T> values;
    std::vector<QString> errors;
    Subscription subscription;

    explicit Recorder(const Stream<T>& stream)
        : subscription(stream.listen([this](const T& value) { values.push_back(value); },
                                     [this](ErrorPtr error) { errors.push_back(describeError(error)); })) {}
    bool reaches(std::size_t count) {
        return test::waitUntil([&] { return values.size() >= count; }, Millis(5000));
    }
};

TEST_F(DbTest, StoresAndReadsEveryColumn) {
    auto companion = ProfileEntriesCompanion::insert(QStringLiteral("p1"), ProfileType::local, true,
                                                     QStringLiteral("Mine"), updated.toLocalTime());
    companion.url = QStringLiteral("https://sub.example/x");
    companion.updateInterval = 90900ms;
    companion.upload = 1;
    companion.download = std::nullopt;
    companion.total = 3;
    companion.expire = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 12600);
    companion.webPageUrl = QStringLiteral("https://web.example");
    companion.populatedHeaders = QStringLiteral(R"({"a":"b"})");
    test::runTask(db.insert(profiles, companion));

    const auto stored = test::runTask(db.selectSingle(profiles));
    ASSERT_TRUE(stored);
    ProfileEntry expected{.id = QStringLiteral("p1"),
                          .type = ProfileType::local,
                          .active = true,
                          .name = QStringLiteral("Mine"),
                          .url = QStringLiteral("https://sub.example/x"),
                          .lastUpdate = updated.toLocalTime(),
                          .updateInterval = 90s,
                          .upload = 1,
                          .total = 3,
                          .expire = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 12600).toLocalTime(),
                          .webPageUrl = QStringLiteral("https://web.example"),
                          .populatedHeaders = QStringLiteral(R"({"a":"b"})")};
    EXPECT_EQ(*stored, expected);
    EXPECT_EQ(test::SqliteFile(path).rows(QStringLiteral("SELECT expire, update_interval FROM profile_entries")),
              (std::vector<QStringList>{{QStringLiteral("2025-01-01T00:00:00.000 +03:30"), QStringLiteral("90")}}));
}

TEST_F(DbTest, InvalidCompanionIsRefusedBeforeAnySql) {
    const auto error = errorOf(db.insert(profiles, profile(QStringLiteral("p1"), QString())));
    EXPECT_EQ(error.kind(), DbError::Kind::invalidData);
    EXPECT_EQ(error.message(),
              QStringLiteral("Sorry, ProfileEntriesCompanion(id: Value(p1), type: Value(ProfileType.remote), "
                             "active: Value(false), name: Value(), url: Value.absent(), "
                             "lastUpdate: Value(2024-05-01 10:20:30.123Z), updateInterval: Value.absent(), "
                             "upload: Value.absent(), download: Value.absent(), total: Value.absent(), "
                             "expire: Value.absent(), webPageUrl: Value.absent(), supportUrl: Value.absent(), "
                             "populatedHeaders: Value.absent(), userOverride: Value.absent(), rowid: Value.absent()) "
                             "cannot be used for that because: \n• name: Must at least be 1 characters long.\n"));
    EXPECT_TRUE(test::runTask(db.select(profiles)).empty());
}

TEST_F(DbTest, SqliteConstraintsReachTheCaller) {
    test::runTask(db.insert(profiles, profile(QStringLiteral("p1"), QStringLiteral("A"))));
    const auto duplicate = errorOf(db.insert(profiles, profile(QStringLiteral("p1"), QStringLiteral("B"))));
    EXPECT_EQ(duplicate.kind(), DbError::Kind::sqlite);
    EXPECT_EQ(duplicate.sqliteCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    auto withoutType = profile(QStringLiteral("p2"), QStringLiteral("B"));
    withoutType.type = ColumnValue<ProfileType>::absent();
    EXPECT_EQ(errorOf(db.insert(profiles, withoutType)).sqliteCode(), SQLITE_CONSTRAINT_NOTNULL);
}

TEST_F(DbTest, UnknownStoredTypeFailsTheQueryThatReadsIt) {
    test::runTask(db.insert(profiles, profile(QStringLiteral("p1"), QStringLiteral("A"))));
    test::SqliteFile(path).exec(QStringLiteral("INSERT INTO profile_entries (id, type, active, name, last_update) "
                                               "VALUES ('p2', 'cloud', 0, 'B', '2024-01-01T00:00:00.000Z');"));
    EXPECT_EQ(errorOf(db.select(profiles)).kind(), DbError::Kind::unreadableRow);
    const auto one = test::runTask(db.select(profiles, {.where = profiles.column(u"id").equals(QStringLiteral("p1"))}));
    EXPECT_EQ(one.size(), 1u);
}

TEST_F(DbTest, FiltersOrderingsAndWindowsBindTheirValues) {
    for (const auto& [id, url, upload] :
         {std::tuple{"p1", "", 1}, {"p2", "https://a.example/x", 5}, {"p3", "https://b.example/y", 10}}) {
        auto companion = profile(QString::fromLatin1(id), QString::fromLatin1(id));
        companion.url = *url ? std::optional(QString::fromLatin1(url)) : std::nullopt;
        companion.upload = upload;
        test::runTask(db.insert(profiles, companion));
    }
    const auto column = [this](const char16_t* name) { return profiles.column(name); };
    const auto upload = column(u"upload");
    const std::vector<std::pair<SelectOptions, QStringList>> cases{
        {{.where = upload.equals(5)}, {"p2"}},
        {{.where = upload.lessThan(5)}, {"p1"}},
        {{.where = upload.atMost(5)}, {"p1", "p2"}},
        {{.where = column(u"url").isNull()}, {"p1"}},
        {{.where = column(u"url").isNotNull()}, {"p2", "p3"}},
        {{.where = column(u"url").like(QStringLiteral("%b.example%"))}, {"p3"}},
        {{.where = column(u"id").isIn({QStringLiteral("p1"), QStringLiteral("p3"), QStringLiteral("p9")})},
         {"p1", "p3"}},
        {{.where = upload.bitAnd(4).equals(4)}, {"p2"}},
        {{.where = upload.bitOr(2).equals(3)}, {"p1"}},
        {{.where = column(u"url").isNull().orElse(upload.equals(10))}, {"p1", "p3"}},
        {{.where = upload.equals(5).negated()}, {"p1", "p3"}},
        {{.orderBy = {upload.descending()}, .limit = 1, .offset = 1}, {"p2"}},
        {{.orderBy = {upload.descending()}, .offset = 2}, {"p1"}},
    };
    for (const auto& [options, expected] : cases) {
        SCOPED_TRACE(options.where.sql().toStdString());
        QStringList ids;
        for (const auto& row : test::runTask(db.select(profiles, options)))
            ids << row.id;
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(DbTest, PerAppRowsDefaultFlagsAndMergeOnConflict) {
    test::runTask(db.insert(apps, AppProxyEntriesCompanion::insert(AppProxyMode::include, QStringLiteral("org.a"))));
    const auto flags = apps.column(u"flags");
    const auto mergeFlags =
        AppProxyEntriesCompanion::custom(flags.bitOr(apps.createAlias(QStringLiteral("excluded")).column(u"flags")));
    test::runTask(db.insert(apps, AppProxyEntriesCompanion::insert(AppProxyMode::include, QStringLiteral("org.b"), 4)));
    test::runTask(db.insert(apps, AppProxyEntriesCompanion::insert(AppProxyMode::include, QStringLiteral("org.b"), 1),
                            mergeFlags));
    test::runTask(db.update(apps, AppProxyEntriesCompanion::custom(flags.bitAnd(~qint64(4))),
                            apps.column(u"pkg_name").isIn({QStringLiteral("org.a"), QStringLiteral("org.c")})));

    const auto rows = test::runTask(db.select(apps, {.orderBy = {apps.column(u"pkg_name").ascending()}}));
    EXPECT_EQ(rows, (std::vector<AppProxyEntry>{{AppProxyMode::include, QStringLiteral("org.a"), 0},
                                                {AppProxyMode::include, QStringLiteral("org.b"), 5}}));
    EXPECT_EQ(test::runTask(db.deleteWhere(apps, flags.equals(0))), 1);
}

TEST_F(DbTest, WatchRunsAgainAfterEachCommitToItsTable) {
    Recorder<std::vector<ProfileEntry>> all(db.watch(profiles));
    Recorder<qint64> count(db.watchCount(profiles).distinct());
    ASSERT_TRUE(all.reaches(1));
    ASSERT_TRUE(count.reaches(1));
    EXPECT_TRUE(all.values[0].empty());

    test::runTask(db.insert(profiles, profile(QStringLiteral("p1"), QStringLiteral("A"))));
    ASSERT_TRUE(all.reaches(2));
    ASSERT_TRUE(count.reaches(2));
    EXPECT_EQ(all.values[1].size(), 1u);
    EXPECT_EQ(count.values, (std::vector<qint64>{0, 1}));

    // A write to the other table and an update matching nothing leave the watch alone; a real update does not
    // change the count, which is dropped as a repeat.
    test::runTask(db.insert(apps, AppProxyEntriesCompanion::insert(AppProxyMode::exclude, QStringLiteral("org.a"))));
    ProfileEntriesCompanion rename;
    rename.name = QStringLiteral("B");
    test::runTask(db.update(profiles, rename, profiles.column(u"id").equals(QStringLiteral("none"))));
    test::runTask(db.update(profiles, rename, {}));
    ASSERT_TRUE(all.reaches(3));
    test::waitUntil([] { return false; }, Millis(100));
    EXPECT_EQ(all.values.size(), 3u);
    EXPECT_EQ(all.values[2].at(0).name, QStringLiteral("B"));
    EXPECT_EQ(count.values, (std::vector<qint64>{0, 1}));
    EXPECT_TRUE(all.errors.empty());
}

TEST_F(DbTest, FailedTransactionLeavesNothingAndWatchesQuiet) {
    Recorder<std::vector<ProfileEntry>> all(db.watch(profiles));
    ASSERT_TRUE(all.reaches(1));
    const auto companion = profile(QStringLiteral("p1"), QStringLiteral("A"));
    EXPECT_THROW(test::runTask(db.transaction([this, companion](DbSession& session) {
                     session.insert(profiles, companion);
                     session.insert(profiles, companion);
                 })),
                 DbError);
    EXPECT_TRUE(test::runTask(db.select(profiles)).empty());
    test::waitUntil([] { return false; }, Millis(50));
    EXPECT_EQ(all.values.size(), 1u);

    const auto inserted = test::runTask(db.transaction([this, companion](DbSession& session) {
        session.insert(profiles, companion);
        return session.count(profiles);
    }));
    EXPECT_EQ(inserted, 1);
    EXPECT_TRUE(all.reaches(2));
}

TEST_F(DbTest, CallsReturnAtOnceAndRunOnTheWorker) {
    std::atomic<bool> released = false;
    const auto* uiThread = QThread::currentThread();
    auto task = db.run([&released](DbSession& session) {
        while (!released)
            QThread::msleep(1);
        return std::make_pair(
            QThread::currentThread()->objectName(),
            session.customSelect(SqlExpr::raw(QStringLiteral("SELECT 1 AS one"))).at(0).value(u"one"));
    });
    // Still waiting on the worker: the UI thread went on.
    EXPECT_FALSE(task.isReady());
    released = true;
    const auto [threadName, one] = test::runTask(std::move(task));
    EXPECT_EQ(threadName, QStringLiteral("worker"));
    EXPECT_EQ(one, SqlValue(1));
    EXPECT_EQ(QThread::currentThread(), uiThread);
}

TEST_F(DbTest, CustomStatementNotifiesTheTablesItNames) {
    Recorder<std::vector<SqlRow>> names(db.watchCustom(SqlExpr::raw(QStringLiteral("SELECT name FROM profile_entries")),
                                                       {QStringLiteral("profile_entries")}));
    ASSERT_TRUE(names.reaches(1));
    test::runTask(db.customStatement(
        SqlExpr::raw(QStringLiteral("INSERT INTO profile_entries (id, type, active, name, last_update) "
                                    "VALUES (?, 'local', 0, ?, '2024-01-01T00:00:00.000Z')"),
                     {QStringLiteral("p1"), QStringLiteral("Robert'); DROP TABLE profile_entries;--")}),
        {QStringLiteral("profile_entries")}));
    ASSERT_TRUE(names.reaches(2));
    EXPECT_EQ(names.values[1].at(0).value(u"name"), SqlValue("Robert'); DROP TABLE profile_entries;--"));
}

} // namespace
} // namespace zelno
