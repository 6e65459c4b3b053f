#pragma once

// The local database: "db.sqlite" in the application-support directory, reached through one worker thread that owns
// the SQLite connection. The connection opens (and migrates the file) with the first statement. Every call returns
// at once; results and errors (DbError, or whatever a body throws) arrive on the UI thread as tasks and streams.
//
// The queries themselves are plain SQL constants with bound parameters in the repository that owns them.
//
//   Db db(Db::filePathIn(databaseDirectory));
//   auto names = db.run([](DbSession& session) { return session.customSelect(SqlExpr::raw(kSelectNames)); });
//   auto count = db.watchQuery({QStringLiteral("profile_entries")}, countRows);   // again after every commit to it
//   auto write = db.transaction([](DbSession& session) { ... });   // the body runs on the worker
//   co_await std::move(write);
//
// Bodies and queries run on the worker thread: capture values, never objects of the UI thread. Name lambdas and
// braced arguments before a co_await instead of writing them inside it: g++ 12 destroys such temporaries twice.

#include "core/db/db_core.h"
#include "core/db/db_error.h"
#include "core/db/db_session.h"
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
    // Throws NewerSchemaError when the file at `filePath` carries a schema newer than this version knows. Reads it
    // without a write, so it can run before anything else touches the file; a missing or unreadable file passes
    // (opening deals with those).
    static void requireKnownSchema(const QString& filePath);

    explicit Db(QString filePath);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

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

private:
    std::shared_ptr<detail::DbCore> m_core;
};

} // namespace zelno
