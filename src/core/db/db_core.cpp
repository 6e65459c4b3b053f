/*
 * Carries jobs from the UI thread to the worker and their outcomes back. post() keeps the deliver
 * callback in m_pending and sends only the query across; finish() first starts the watchers whose
 * tables were committed, then calls the callback. Watchers run through the same post(), so they
 * queue with the other jobs.
 */
#include "core/db/db_core.h"

#include "state/scheduler.h"

#include <vector>

namespace zelno::detail {

DbCore::DbCore(QString filePath)
    : m_connection(std::move(filePath)) {}

DbCore::~DbCore() = default;

void DbCore::post(Query query, Deliver deliver) {
    const quint64 id = ++m_lastJob;
    m_pending.emplace(id, std::move(deliver));
    m_worker.post([this, weak = weak_from_this(), id, query = std::move(query)] {
        DbOutcome outcome;
        try {
            m_connection.ensureOpen();
            DbSession session(m_connection);
            outcome.value = query(session);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        // The written tables are collected after a failed query too, since statements that
        // committed before the throw still changed them. If the core is gone by then, the outcome
        // is dropped.
        postToUiThread([weak, id, outcome = std::move(outcome), changed = m_connection.takeCommittedWrites()] {
            if (auto core = weak.lock())
                core->finish(id, outcome, changed);
        });
    });
}

void DbCore::finish(quint64 jobId, const DbOutcome& outcome, const QSet<QString>& changedTables) {
    // Watchers hear of the commit before the writer's task resumes.
    if (!changedTables.isEmpty())
        tablesChanged(changedTables);
    auto node = m_pending.extract(jobId);
    if (!node.empty())
        node.mapped()(outcome);
}

quint64 DbCore::addWatcher(QSet<QString> tables, Query query, Deliver deliver) {
    const quint64 id = ++m_lastWatcher;
    m_watchers.emplace(id, Watcher{std::move(tables), std::move(query), std::move(deliver)});
    runWatcher(id);
    return id;
}

void DbCore::removeWatcher(quint64 id) {
    m_watchers.erase(id);
}

void DbCore::tablesChanged(const QSet<QString>& tables) {
    std::vector<quint64> due;
    for (auto& [id, watcher] : m_watchers) {
        if (!watcher.tables.intersects(tables))
            continue;
        // Three commits during one run set the same flag, so they cost one more run, not three.
        if (watcher.running)
            watcher.dirty = true;
        else
            due.push_back(id);
    }
    for (const quint64 id : due)
        runWatcher(id);
}

void DbCore::runWatcher(quint64 id) {
    auto& watcher = m_watchers.at(id);
    watcher.running = true;
    // Cleared before the run is posted, so that a commit announced from now on asks for another
    // run.
    watcher.dirty = false;
    post(watcher.query, [this, id](const DbOutcome& outcome) {
        auto found = m_watchers.find(id);
        if (found == m_watchers.end())
            return;
        // The listener may cancel (and so remove the watcher) while it handles the result.
        const Deliver deliver = found->second.deliver;
        deliver(outcome);
        found = m_watchers.find(id);
        if (found == m_watchers.end())
            return;
        found->second.running = false;
        if (found->second.dirty)
            runWatcher(id);
    });
}

} // namespace zelno::detail
