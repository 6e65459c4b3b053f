/*
 * Passes jobs through a queue guarded by m_mutex to one thread, which sleeps on m_wake while there
 * is nothing to do.
 */
#include "core/db/db_worker.h"

#include <QThread>

namespace zelno {

DbWorker::DbWorker() {
    m_thread.reset(QThread::create([this] { loop(); }));
    m_thread->setObjectName(QStringLiteral("worker"));
    m_thread->start();
}

DbWorker::~DbWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread->wait();
}

void DbWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DbWorker::loop() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Tests the queue and not m_stopping, so jobs still waiting at shutdown are run before
            // the thread ends.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the mutex released, so a job can itself call post().
        job();
    }
}

} // namespace zelno
