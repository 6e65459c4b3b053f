#pragma once

// The machinery behind Db: the worker with its connection, the jobs waiting for their results, and the watched
// queries. Lives on the UI thread; only the connection and the queries cross to the worker, and only results and
// the names of committed tables come back.

#include "core/db/db_connection.h"
#include "core/db/db_session.h"
#include "core/db/db_worker.h"

#include <QSet>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

namespace zelno::detail {

struct DbOutcome {
    std::shared_ptr<void> value;
    std::exception_ptr error;
};

class DbCore final : public std::enable_shared_from_this<DbCore> {
public:
    // Runs on the worker, so it captures values only; what it returns travels back to the UI thread.
    using Query = std::function<std::shared_ptr<void>(DbSession&)>;
    // Runs on the UI thread.
    using Deliver = std::function<void(const DbOutcome&)>;

    explicit DbCore(QString filePath);
    ~DbCore();
    DbCore(const DbCore&) = delete;
    DbCore& operator=(const DbCore&) = delete;

    void post(Query query, Deliver deliver);
    // Runs `query` now and again after each commit that wrote one of `tables`, one run at a time: a commit during
    // a run asks for one more run after it.
    quint64 addWatcher(QSet<QString> tables, Query query, Deliver deliver);
    void removeWatcher(quint64 id);

    template <typename F> static Query erase(F body) {
        return [body = std::move(body)](DbSession& session) mutable -> std::shared_ptr<void> {
            using R = std::invoke_result_t<F&, DbSession&>;
            if constexpr (std::is_void_v<R>) {
                body(session);
                return nullptr;
            } else {
                return std::make_shared<R>(body(session));
            }
        };
    }

private:
    struct Watcher {
        QSet<QString> tables;
        Query query;
        Deliver deliver;
        bool running = false;
        bool dirty = false;
    };

    void finish(quint64 jobId, const DbOutcome& outcome, const QSet<QString>& changedTables);
    void tablesChanged(const QSet<QString>& tables);
    void runWatcher(quint64 id);

    DbConnection m_connection;
    std::map<quint64, Deliver> m_pending;
    std::map<quint64, Watcher> m_watchers;
    quint64 m_lastJob = 0;
    quint64 m_lastWatcher = 0;
    // Declared last so it is destroyed first: the worker finishes its queue while the connection still exists.
    DbWorker m_worker;
};

} // namespace zelno::detail
