#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <memory>

namespace zelno::test {

// Keeps every thread of the shared pool waiting while it lives, so work handed to the pool waits for it to go.
class HeldPoolThreads {
public:
    HeldPoolThreads()
        : m_count(QThreadPool::globalInstance()->maxThreadCount()) {
        auto started = std::make_shared<QSemaphore>();
        for (int i = 0; i < m_count; ++i)
            QThreadPool::globalInstance()->start([started, release = m_release] {
                started->release();
                release->acquire();
            });
        started->acquire(m_count);
    }
    ~HeldPoolThreads() { m_release->release(m_count); }
    HeldPoolThreads(const HeldPoolThreads&) = delete;
    HeldPoolThreads& operator=(const HeldPoolThreads&) = delete;

private:
    int m_count;
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
};

} // namespace zelno::test
