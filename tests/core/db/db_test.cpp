/*
 * Runs Db against real SQLite files in temporary directories: storing and reading rows, errors,
 * transactions, watches and the worker thread. Work is handed to db.run() or db.transaction() as a
 * function that gets a DbSession; the call returns a task at once, and test::runTask waits for its
 * result or rethrows its error. Watches deliver into a Recorder, which the tests wait on before
 * they compare. SqliteFile opens the same file past Db, to look at raw values or to store ones the
 * typed classes would not produce.
 */
#include "core/db/app_proxy_entries_table.h"
#include "core/db/db.h"
#include "core/db/db_error.h"
#include "core/db/db_session.h"
#include "core/db/profile_entries_table.h"
#include "sqlite_file.h"
#include "stored_profiles.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;

// The milliseconds are not zero, so a loss of precision on the way through the text column would
// show.
const QDateTime updateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123), Qt::UTC);

// COUNT without GROUP BY gives one row with one column even for an empty table, so front() has
// something to return.
qint64 countProfiles(DbSession& session) {
    return *session.customSelect(SqlExpr::raw(QStringLiteral("SELECT COUNT(*) FROM profile_entries")))
                .front()
                .values()
                .front()
                .integer();
}

// The order of the members matters: the path is built from the directory and the database from the
// path. On the way out the database goes before the directory that holds its file.
class DbTest : public testing::Test {
protected:
    QTemporaryDir directory;
    QString path = Db::filePathIn(directory.path());
    Db db{path};
    ProfileEntriesTable profiles;
    AppProxyEntriesTable apps;

    // Sets only the required columns; the others stay absent and are left to the database.
    ProfileEntriesCompanion profile(const QString& id, const QString& name) const {
        return ProfileEntriesCompanion::insert(id, ProfileType::remote, false, name, updateTime);
    }

    // The function runs later on the worker, so it takes its own copy of the companion. The table
    // is reached through this, so the fixture must outlive the task; passing the task to runTask()
    // sees to that.
    QCoro::Task<void> insert(ProfileEntriesCompanion companion) {
        return db.transaction([this, companion](DbSession& session) { session.insert(profiles, companion); });
    }
    QCoro::Task<void> insertApp(AppProxyEntriesCompanion companion) {
        return db.transaction([this, companion](DbSession& session) { session.insert(apps, companion); });
    }
    // Gives the number of rows changed, which is 0 when nothing matches.
    QCoro::Task<qint64> update(ProfileEntriesCompanion patch, SqlExpr where) {
        return db.transaction(
            [this, patch, where](DbSession& session) { return session.update(profiles, patch, where); });
    }

    // Catches only DbError, so any other exception still fails the test by itself. If nothing is
    // thrown, the failure is recorded and a badState error returned, because the function needs a
    // value.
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
    // Declared last, so the vectors exist before the first value can arrive and outlive the
    // subscription that fills them.
    Subscription subscription;

    // The callbacks hold this, so a recorder must stay where it was built and not be copied or
    // moved.
    explicit Recorder(const Stream<T>& stream)
        : subscription(stream.listen([this](const T& value) { values.push_back(value); },
                                     [this](ErrorPtr error) { errors.push_back(describeError(error)); })) {}
    // Is content with more values than asked for. A test that must rule out extra ones has to
    // compare the size itself.
    bool reaches(std::size_t count) {
        return test::waitUntil([&] { return values.size() >= count; }, Millis(30000));
    }
};

TEST_F(DbTest, StoresAndReadsEveryColumn) {
    auto companion = ProfileEntriesCompanion::insert(QStringLiteral("p1"), ProfileType::local, true,
                                                     QStringLiteral("Mine"), updateTime.toLocalTime());
    companion.url = QStringLiteral("https://sub.example/x");
    // Intervals are stored in whole seconds and cut, not rounded: 90900 ms becomes 90 in the file,
    // where rounding would give 91.
    companion.updateInterval = 90900ms;
    companion.upload = 1;
    // Sets the column to NULL on purpose, while supportUrl below is simply never set. Both read
    // back as empty.
    companion.download = std::nullopt;
    companion.total = 3;
    // An offset of 12600 seconds is 3.5 hours. The stored text keeps it as +03:30, but reading
    // gives the same moment in local time.
    companion.expire = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 12600);
    companion.webPageUrl = QStringLiteral("https://web.example");
    companion.populatedHeaders = QStringLiteral(R"({"a":"b"})");
    test::runTask(insert(companion));

    const auto stored = test::storedProfiles(db);
    ASSERT_EQ(stored.size(), 1u);
    ProfileEntry expected{.id = QStringLiteral("p1"),
                          .type = ProfileType::local,
                          .active = true,
                          .name = QStringLiteral("Mine"),
                          .url = QStringLiteral("https://sub.example/x"),
                          .lastUpdate = updateTime.toLocalTime(),
                          .updateInterval = 90s,
                          .upload = 1,
                          .total = 3,
                          .expire = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 12600).toLocalTime(),
                          .webPageUrl = QStringLiteral("https://web.example"),
                          .populatedHeaders = QStringLiteral(R"({"a":"b"})")};
    EXPECT_EQ(stored.front(), expected);
    // Read over a separate connection, because the mapped entry would hide the format in which the
    // values are stored.
    EXPECT_EQ(test::SqliteFile(path).rows(QStringLiteral("SELECT expire, update_interval FROM profile_entries")),
              (std::vector<QStringList>{{QStringLiteral("2025-01-01T00:00:00.000 +03:30"), QStringLiteral("90")}}));
}

TEST_F(DbTest, InvalidCompanionIsRefusedBeforeAnySql) {
    // The empty name breaks the minimum length of one character. The error has the kind
    // invalidData and not sqlite, so the check comes from the companion and not from a constraint
    // of the table.
    const auto error = errorOf(insert(profile(QStringLiteral("p1"), QString())));
    EXPECT_EQ(error.kind(), DbError::Kind::invalidData);
    EXPECT_EQ(error.message(),
              QStringLiteral("Sorry, ProfileEntriesCompanion(id: Value(p1), type: Value(ProfileType.remote), "
                             "active: Value(false), name: Value(), url: Value.absent(), "
                             "lastUpdate: Value(2024-05-01 10:20:30.123Z), updateInterval: Value.absent(), "
                             "upload: Value.absent(), download: Value.absent(), total: Value.absent(), "
                             "expire: Value.absent(), webPageUrl: Value.absent(), supportUrl: Value.absent(), "
                             "populatedHeaders: Value.absent(), userOverride: Value.absent(), rowid: Value.absent()) "
                             "cannot be used for that because: \n• name: Must at least be 1 characters long.\n"));
    EXPECT_TRUE(test::storedProfiles(db).empty());
}

TEST_F(DbTest, SqliteConstraintsReachTheCaller) {
    test::runTask(insert(profile(QStringLiteral("p1"), QStringLiteral("A"))));
    const auto duplicate = errorOf(insert(profile(QStringLiteral("p1"), QStringLiteral("B"))));
    EXPECT_EQ(duplicate.kind(), DbError::Kind::sqlite);
    // This is the extended result code; the plain SQLITE_CONSTRAINT would not tell a repeated key
    // from a missing value.
    EXPECT_EQ(duplicate.sqliteCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    auto withoutType = profile(QStringLiteral("p2"), QStringLiteral("B"));
    // An absent column passes the companion's own check and is left out of the INSERT, so it is
    // SQLite that refuses the missing type.
    withoutType.type = ColumnValue<ProfileType>::absent();
    EXPECT_EQ(errorOf(insert(withoutType)).sqliteCode(), SQLITE_CONSTRAINT_NOTNULL);
}

TEST_F(DbTest, UnknownStoredTypeFailsTheQueryThatReadsIt) {
    test::runTask(insert(profile(QStringLiteral("p1"), QStringLiteral("A"))));
    // The companion can only hold a known ProfileType, so the row with 'cloud' has to be written
    // past it.
    test::SqliteFile(path).exec(QStringLiteral("INSERT INTO profile_entries (id, type, active, name, last_update) "
                                               "VALUES ('p2', 'cloud', 0, 'B', '2024-01-01T00:00:00.000Z');"));
    EXPECT_EQ(errorOf(db.run(test::profilesIn)).kind(), DbError::Kind::unreadableRow);
    // One bad row does not spoil the table: customSelect returns raw rows, and mapping happens
    // only for the row that is wanted.
    const auto one = test::runTask(db.run([this](DbSession& session) {
        return session.customSelect(
            SqlExpr::raw(QStringLiteral("SELECT * FROM profile_entries WHERE id = ?"), {QStringLiteral("p1")}));
    }));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(profiles.map(one.front()).name, QStringLiteral("A"));
}

// In a process of its own: SQLite takes its settings at its first use in a process. A returning start first reads the
// stored schema version, then opens the file; either way the pages come as they are read.
TEST(DbMemoryTest, AReturningStartsDatabaseHoldsItsPagesNotAReservationPerDatabase) {
    QTemporaryDir directory;
    const QString path = Db::filePathIn(directory.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile earlierRun(path);
    ASSERT_TRUE(earlierRun.open(QIODevice::WriteOnly)) << "an empty file is an empty database";
    earlierRun.close();

    Db::requireKnownSchema(path);
    Db db(path);
    test::runTask(db.transaction([](DbSession& session) {
        session.insert(ProfileEntriesTable(),
                       ProfileEntriesCompanion::insert(QStringLiteral("p1"), ProfileType::remote, true,
                                                       QStringLiteral("Mine"), updateTime));
    }));
    // The file is opened at first use, so the write and this read have to come before the
    // measurement. A Db that had done nothing would stay under the limit without proving anything.
    ASSERT_EQ(test::storedProfiles(db).size(), 1u);

    // Twenty pages reserved for the file and twenty for its temporary database alone would take 174 KB.
    EXPECT_LT(sqlite3_memory_used(), 120'000);
}

// The error that reaches the start-up names the file and why it cannot be used, and the file stays as it was.
TEST(DbOpenTest, AFileThatCannotBeOpenedIsNamedWithItsReason) {
    QTemporaryDir directory;
    const QString folder = Db::filePathIn(directory.filePath(QStringLiteral("folder")));
    // Creates a directory at the very path where the database file is expected.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString locked = Db::filePathIn(directory.filePath(QStringLiteral("locked")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(locked).absolutePath()));
    // Makes a real database first, so that the lock and not the contents is what keeps the file
    // from being used.
    test::SqliteFile(locked).exec(QStringLiteral("CREATE TABLE held (x);"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(locked.toUtf8().constData(), &holder), SQLITE_OK);
    // The transaction is left open on purpose. Its lock lasts until the connection is closed after
    // the loop, so it is held while the second case runs.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const struct {
        const char* name;
        QString path;
        UnusableDatabaseError::Reason reason;
    } cases[] = {
        {"Folder", folder, UnusableDatabaseError::Reason::folder},
        {"LockedByAnotherConnection", locked, UnusableDatabaseError::Reason::locked},
    };
    for (const auto& [name, path, reason] : cases) {
        Db db(path);
        try {
            // The constructor above does not report the error; it comes out of the first run(), so
            // that is the call inside the try.
            test::runTask(db.run([](DbSession& session) { return session.setAsideFile(); }));
            ADD_FAILURE() << name << " opened";
        } catch (const UnusableDatabaseError& error) {
            EXPECT_EQ(error.file(), path) << name;
            EXPECT_EQ(error.reason(), reason) << name;
        }
        // A file set aside would carry ".bad-" in its name. Neither a directory nor a file in use
        // by someone else may be moved away like that.
        EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.bad-*")}).isEmpty())
            << name << ": nothing set aside";
    }
    sqlite3_close(holder);
}

TEST_F(DbTest, PerAppRowsDefaultFlagsAndUpdateByAnExpressionOverTheStoredRow) {
    test::runTask(insertApp(AppProxyEntriesCompanion::insert(AppProxyMode::include, QStringLiteral("org.a"))));
    test::runTask(insertApp(AppProxyEntriesCompanion::insert(AppProxyMode::include, QStringLiteral("org.b"), 5)));
    // Clears the bit of value 4 in whatever the row holds: org.b was stored with 5, binary 101,
    // and ends with 1. The expression is computed by SQLite, so the old value need not be read
    // first.
    const auto clearAuto = AppProxyEntriesCompanion::custom(SqlExpr::raw(QStringLiteral("flags & ?"), {~qint64(4)}));
    const auto changed = test::runTask(db.transaction([this, clearAuto](DbSession& session) {
        return session.update(apps, clearAuto, SqlExpr::raw(QStringLiteral("pkg_name = ?"), {QStringLiteral("org.b")}));
    }));

    EXPECT_EQ(changed, 1);
    const auto rows = test::runTask(db.run([this](DbSession& session) {
        std::vector<AppProxyEntry> entries;
        for (const auto& row :
             session.customSelect(SqlExpr::raw(QStringLiteral("SELECT * FROM app_proxy_entries ORDER BY pkg_name"))))
            entries.push_back(apps.map(row));
        return entries;
    }));
    // org.a was inserted without flags and has the default 0; it also shows that the update kept
    // to its condition.
    EXPECT_EQ(rows, (std::vector<AppProxyEntry>{{AppProxyMode::include, QStringLiteral("org.a"), 0},
                                                {AppProxyMode::include, QStringLiteral("org.b"), 1}}));
}

TEST_F(DbTest, WatchRunsAgainAfterEachCommitToItsTable) {
    Recorder<std::vector<ProfileEntry>> all(db.watchQuery({QStringLiteral("profile_entries")}, test::profilesIn));
    Recorder<qint64> count(db.watchQuery({QStringLiteral("profile_entries")}, countProfiles).distinct());
    // Both first results must be in before the insert. Otherwise the first run could already see
    // the new row, and the positions checked below would shift.
    ASSERT_TRUE(all.reaches(1));
    ASSERT_TRUE(count.reaches(1));
    EXPECT_TRUE(all.values[0].empty());

    test::runTask(insert(profile(QStringLiteral("p1"), QStringLiteral("A"))));
    ASSERT_TRUE(all.reaches(2));
    ASSERT_TRUE(count.reaches(2));
    EXPECT_EQ(all.values[1].size(), 1u);
    EXPECT_EQ(count.values, (std::vector<qint64>{0, 1}));

    // A write to the other table and an update matching nothing leave the watch alone; a real update does not
    // change the count, which is dropped as a repeat.
    test::runTask(insertApp(AppProxyEntriesCompanion::insert(AppProxyMode::exclude, QStringLiteral("org.a"))));
    ProfileEntriesCompanion rename;
    rename.name = QStringLiteral("B");
    EXPECT_EQ(test::runTask(update(rename, SqlExpr::raw(QStringLiteral("id = ?"), {QStringLiteral("none")}))), 0);
    // An empty condition updates every row, here the only one.
    EXPECT_EQ(test::runTask(update(rename, {})), 1);
    ASSERT_TRUE(all.reaches(3));
    // The condition never holds, so this just waits 100 ms for values that should not come.
    // Without the wait the size check could pass before an extra run was delivered.
    test::waitUntil([] { return false; }, Millis(100));
    EXPECT_EQ(all.values.size(), 3u);
    EXPECT_EQ(all.values[2].at(0).name, QStringLiteral("B"));
    EXPECT_EQ(count.values, (std::vector<qint64>{0, 1}));
    EXPECT_TRUE(all.errors.empty());
}

TEST_F(DbTest, FailedTransactionLeavesNothingAndWatchesQuiet) {
    Recorder<std::vector<ProfileEntry>> all(db.watchQuery({QStringLiteral("profile_entries")}, test::profilesIn));
    ASSERT_TRUE(all.reaches(1));
    const auto companion = profile(QStringLiteral("p1"), QStringLiteral("A"));
    // The second insert repeats the key and fails, which also undoes the first one, although that
    // had succeeded by itself.
    EXPECT_THROW(test::runTask(db.transaction([this, companion](DbSession& session) {
                     session.insert(profiles, companion);
                     session.insert(profiles, companion);
                 })),
                 DbError);
    EXPECT_TRUE(test::storedProfiles(db).empty());
    test::waitUntil([] { return false; }, Millis(50));
    EXPECT_EQ(all.values.size(), 1u);

    // The count is taken inside the transaction and already includes its own insert, before the
    // commit. It also shows that the failed transaction did not leave the database stuck in one.
    const auto inserted = test::runTask(db.transaction([this, companion](DbSession& session) {
        session.insert(profiles, companion);
        return countProfiles(session);
    }));
    EXPECT_EQ(inserted, 1);
    // The watch stayed quiet after the rollback but is still alive, and runs for this commit.
    EXPECT_TRUE(all.reaches(2));
}

TEST_F(DbTest, CallsReturnAtOnceAndRunOnTheWorker) {
    // Atomic because the test thread sets it while the worker is reading it.
    std::atomic<bool> released = false;
    const auto* uiThread = QThread::currentThread();
    // The function cannot finish until released is set below. If run() did its work on the calling
    // thread, this line would never return and the test would hang.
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
    // The result is received on the thread that made the call; only the function itself ran on the
    // worker.
    EXPECT_EQ(QThread::currentThread(), uiThread);
}

TEST_F(DbTest, CustomStatementNotifiesTheTablesItNames) {
    Recorder<std::vector<SqlRow>> names(db.watchQuery({QStringLiteral("profile_entries")}, [](DbSession& session) {
        return session.customSelect(SqlExpr::raw(QStringLiteral("SELECT name FROM profile_entries")));
    }));
    ASSERT_TRUE(names.reaches(1));
    // The statement is free SQL, so the tables it changes are passed along as the second argument;
    // the watch on profile_entries runs again because that name is in the list.
    test::runTask(db.run([](DbSession& session) {
        session.customStatement(
            SqlExpr::raw(QStringLiteral("INSERT INTO profile_entries (id, type, active, name, last_update) "
                                        "VALUES (?, 'local', 0, ?, '2024-01-01T00:00:00.000Z')"),
                         {QStringLiteral("p1"), QStringLiteral("Robert'); DROP TABLE profile_entries;--")}),
            {QStringLiteral("profile_entries")});
    }));
    ASSERT_TRUE(names.reaches(2));
    // The name is bound to the ? and not pasted into the statement, so its quote and the SQL
    // behind it come back as plain text.
    EXPECT_EQ(names.values[1].at(0).value(u"name"), SqlValue("Robert'); DROP TABLE profile_entries;--"));
}

} // namespace
} // namespace zelno
