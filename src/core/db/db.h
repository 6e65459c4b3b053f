#pragma once

// The local database: "db.sqlite" in the application-support directory, reached through one worker thread that owns
// the SQLite connection. The connection opens (and migrates the file) with the first statement. Every call returns
// at once; results and errors (DbError, or whatever a body throws) arrive on the UI thread as tasks and streams.
//
//   Db db(Db::filePathIn(databaseDirectory));
//   ProfileEntriesTable profiles;
//   const SelectOptions activeOnly{.where = profiles.column(u"active").equals(true), .limit = 1};
//   auto active = co_await db.selectSingle(profiles, activeOnly);
//   auto count = db.watchCount(profiles).distinct();   // a new count after every commit that writes the table
//   auto write = db.transaction([](DbSession& session) { ... });   // the body runs on the worker
//   co_await std::move(write);
//
// Bodies and queries run on the worker thread: capture values, never objects of the UI thread. Name lambdas and
// braced arguments before a co_await instead of writing them inside it: g++ 12 destroys such temporaries twice.

#include "core/db/db_core.h"
#include "core/db/db_error.h"
#include "core/db/db_session.h"
#include "core/db/select_options.h"
#include "state/completion.h"
#include "state/stream.h"

#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <vector>

namespace zelno {

class Db final {
public:
    static QString filePathIn(const QString& directory);

    explicit Db(QString filePath);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // ---- the general forms ----

    // Runs `body` on the worker, outside any transaction.
    template <typename F> auto run(F body) -> QCoro::Task<std::invoke_result_t<F&, DbSession&>> {
        using R = std::invoke_result_t<F&, DbSession&>;
        auto completion = std::make_shared<Completion<R>>();
        m_core->post(detail::DbCore::erase(std::move(body)), [completion](const detail::DbOutcome& outcome) {
            if (outcome.error) {
                completion->fail(outcome.error);
            } else {
                if constexpr (std::is_void_v<R>)
                    completion->complete();
                else
                    completion->complete(std::move(*std::static_pointer_cast<R>(outcome.value)));
            }
        });
        if constexpr (std::is_void_v<R>)
            co_await completion->wait();
        else
            co_return co_await completion->wait();
    }

    // Runs `body` as one transaction: it completes once committed; a throw rolls everything back and reaches the
    // caller. Other statements wait until it ends.
    template <typename F> auto transaction(F body) -> QCoro::Task<std::invoke_result_t<F&, DbSession&>> {
        return run([body = std::move(body)](DbSession& session) mutable { return session.transaction(body); });
    }

    // Runs `query` for each listener, and again after every commit that writes one of `tables`.
    template <typename F>
    auto watchQuery(const QStringList& tables, F query) -> Stream<std::invoke_result_t<F&, DbSession&>> {
        using R = std::invoke_result_t<F&, DbSession&>;
        std::weak_ptr<detail::DbCore> weak = m_core;
        return Stream<R>::create([weak, tableSet = QSet<QString>(tables.begin(), tables.end()),
                                  erased = detail::DbCore::erase(std::move(query))](StreamSink<R> sink) -> Cleanup {
            const auto core = weak.lock();
            if (!core) {
                sink.addError(DbError(DbError::Kind::badState, QStringLiteral("Bad state: the database is closed")));
                return {};
            }
            const quint64 id = core->addWatcher(tableSet, erased, [sink](const detail::DbOutcome& outcome) {
                if (outcome.error)
                    sink.addError(outcome.error);
                else
                    sink.add(std::move(*std::static_pointer_cast<R>(outcome.value)));
            });
            return [weak, id] {
                if (const auto alive = weak.lock())
                    alive->removeWatcher(id);
            };
        });
    }

    // ---- statements on one table ----

    template <typename Table>
    QCoro::Task<std::vector<typename Table::Row>> select(Table table, SelectOptions options = {}) {
        return run([table, options](DbSession& session) { return session.select(table, options); });
    }
    template <typename Table>
    QCoro::Task<std::optional<typename Table::Row>> selectSingle(Table table, SelectOptions options = {}) {
        return run([table, options](DbSession& session) { return session.selectSingle(table, options); });
    }
    template <typename Table>
    QCoro::Task<void> insert(Table table, typename Table::Companion companion,
                             std::optional<typename Table::Companion> onConflictUpdate = std::nullopt) {
        return run([table, companion, onConflictUpdate](DbSession& session) {
            session.insert(table, companion, onConflictUpdate);
        });
    }
    template <typename Table>
    QCoro::Task<qint64> update(Table table, typename Table::Companion companion, SqlExpr where) {
        return run([table, companion, where](DbSession& session) { return session.update(table, companion, where); });
    }
    template <typename Table> QCoro::Task<qint64> deleteWhere(Table table, SqlExpr where) {
        return run([table, where](DbSession& session) { return session.deleteWhere(table, where); });
    }
    QCoro::Task<std::vector<SqlRow>> customSelect(SqlExpr query);
    QCoro::Task<void> customStatement(SqlExpr statement, QStringList writtenTables = {});

    // ---- watched statements ----

    template <typename Table> Stream<std::vector<typename Table::Row>> watch(Table table, SelectOptions options = {}) {
        return watchQuery({table.actualTableName()},
                          [table, options](DbSession& session) { return session.select(table, options); });
    }
    template <typename Table>
    Stream<std::optional<typename Table::Row>> watchSingle(Table table, SelectOptions options = {}) {
        return watchQuery({table.actualTableName()},
                          [table, options](DbSession& session) { return session.selectSingle(table, options); });
    }
    template <typename Table> Stream<qint64> watchCount(Table table, SqlExpr where = {}) {
        return watchQuery({table.actualTableName()},
                          [table, where](DbSession& session) { return session.count(table, where); });
    }
    Stream<std::vector<SqlRow>> watchCustom(SqlExpr query, const QStringList& readTables);

private:
    std::shared_ptr<detail::DbCore> m_core;
};

} // namespace zelno
