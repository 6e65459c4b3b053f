// Inserting 10,000 profile rows in one transaction, and a watched query of those rows answering a write.

#include "bench_support.h"
#include "core/db/db.h"
#include "core/db/profile_entries_table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace zelno;

constexpr int rowCount = 10000;

using bench::await;

// Built once, outside the timed parts, and shared as const so that handing the rows to a
// transaction copies a pointer, not 10,000 rows.
std::shared_ptr<const std::vector<ProfileEntriesCompanion>> profileRows() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<ProfileEntriesCompanion> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        // Ids run from id-0 to id-9999; the watch benchmark relies on id-0 being there to rename.
        auto row = ProfileEntriesCompanion::insert(QStringLiteral("id-%1").arg(i), ProfileType::remote, i == 0,
                                                   QStringLiteral("Profile %1").arg(i), now);
        row.url = QStringLiteral("https://sub.example.com/%1?token=abcdef").arg(i);
        row.updateInterval = std::chrono::hours(12);
        row.upload = i;
        row.download = i * 2;
        row.total = 1'000'000'000;
        row.expire = now.addDays(30);
        rows.push_back(std::move(row));
    }
    return std::make_shared<const std::vector<ProfileEntriesCompanion>>(std::move(rows));
}

// The closure holds its own share of the rows, so they live as long as it does; returns only once
// the transaction is done.
void insertAll(Db& db, std::shared_ptr<const std::vector<ProfileEntriesCompanion>> rows) {
    await(db.transaction([rows](DbSession& session) {
        const ProfileEntriesTable profiles;
        for (const auto& row : *rows)
            session.insert(profiles, row);
    }));
}

void BM_InsertProfilesInOneTransaction(benchmark::State& state) {
    const auto rows = profileRows();
    for (auto _ : state) {
        // A new folder and database each iteration keep the same ids from meeting rows of an
        // earlier one.
        state.PauseTiming();
        QTemporaryDir directory;
        auto db = std::make_unique<Db>(Db::filePathIn(directory.path()));
        // Whatever the first use of a database costs is paid here, while the clock is stopped.
        await(db->run([](DbSession& session) { session.customSelect(SqlExpr::raw(QStringLiteral("SELECT 1"))); }));
        state.ResumeTiming();

        insertAll(*db, rows);

        state.PauseTiming();
        // Destroyed by hand so that closing is not timed and comes before the folder is removed.
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
// Wall time, because the calling thread's processor time would leave out what it spends asleep in
// await.
BENCHMARK(BM_InsertProfilesInOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the write to the watched list of every row arriving on the UI thread: the re-run of the query, the mapping of
// 10,000 rows and their hand-over.
void BM_WatchProfilesAfterWrite(benchmark::State& state) {
    QTemporaryDir directory;
    Db db(Db::filePathIn(directory.path()));
    insertAll(db, profileRows());
    const ProfileEntriesTable profiles;
    std::size_t deliveries = 0;
    std::size_t lastSize = 0;
    auto everyRow = [profiles](DbSession& session) {
        std::vector<ProfileEntry> rows;
        for (const auto& row : session.customSelect(SqlExpr::raw(QStringLiteral("SELECT * FROM profile_entries"))))
            rows.push_back(profiles.map(row));
        return rows;
    };
    // Declared after the counters its listener refers to, so it is destroyed before them.
    Subscription subscription =
        db.watchQuery({QStringLiteral("profile_entries")}, everyRow).listen([&](const std::vector<ProfileEntry>& rows) {
            ++deliveries;
            lastSize = rows.size();
        });
    // Waits for a first delivery, so that the first round does not take it for the answer to its
    // write.
    while (deliveries == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    qint64 round = 0;
    for (auto _ : state) {
        // Read before the write: await pumps the event loop, so the delivery may arrive inside it,
        // and a count taken afterwards could leave the loop below waiting for one that already
        // came.
        const std::size_t before = deliveries;
        ProfileEntriesCompanion rename;
        // A different name each round, so every write changes the row.
        rename.name = QStringLiteral("Renamed %1").arg(++round);
        auto write = [profiles, rename](DbSession& session) {
            // One row changes, yet everyRow reads and maps all 10,000 again.
            session.update(profiles, rename, SqlExpr::raw(QStringLiteral("id = ?"), {QStringLiteral("id-0")}));
        };
        await(db.transaction(write));
        while (deliveries == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (lastSize != rowCount)
        state.SkipWithError("the watch lost rows");
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_WatchProfilesAfterWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Has no return statement because runBenchmarks ends the process itself.
int main(int argc, char** argv) {
    zelno::bench::runBenchmarks(argc, argv);
}
