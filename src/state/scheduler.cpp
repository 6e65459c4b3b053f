#include "state/scheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <mutex>
#include <utility>
#include <vector>

namespace zelno {

namespace {

Scheduler* g_current = nullptr;

RealScheduler& realScheduler() {
    static RealScheduler instance;
    return instance;
}

} // namespace

Scheduler& Scheduler::current() {
    return g_current ? *g_current : realScheduler();
}

void Scheduler::setCurrent(Scheduler* scheduler) {
    g_current = scheduler;
}

SteadyTime RealScheduler::steadyNow() const {
    return std::chrono::steady_clock::now();
}

QDateTime RealScheduler::wallNow() const {
    return QDateTime::currentDateTime();
}

Timer RealScheduler::schedule(Millis delay, std::function<void()> action) {
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(delay);
    QPointer<QTimer> guard(timer);
    return Timer([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

void RealScheduler::defer(std::function<void()> action) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

VirtualScheduler::VirtualScheduler(QDateTime wallStart)
    : m_now(std::chrono::steady_clock::time_point() + std::chrono::hours(1))
    , m_start(m_now)
    , m_wallStart(std::move(wallStart)) {
    Scheduler::setCurrent(this);
}

VirtualScheduler::~VirtualScheduler() {
    if (&Scheduler::current() == this)
        Scheduler::setCurrent(nullptr);
}

QDateTime VirtualScheduler::wallNow() const {
    return m_wallStart.addMSecs(std::chrono::duration_cast<Millis>(m_now - m_start).count());
}

Timer VirtualScheduler::schedule(Millis delay, std::function<void()> action) {
    auto shared = std::make_shared<std::function<void()>>(std::move(action));
    m_queue.push(Entry{m_now + std::max(delay, Millis(0)), m_sequence++, shared});
    std::weak_ptr<std::function<void()>> weak = shared;
    return Timer([weak] {
        if (auto alive = weak.lock())
            *alive = nullptr;
    });
}

void VirtualScheduler::defer(std::function<void()> action) {
    m_queue.push(Entry{m_now, m_sequence++, std::make_shared<std::function<void()>>(std::move(action))});
}

void VirtualScheduler::advance(Millis duration) {
    const SteadyTime end = m_now + duration;
    while (!m_queue.empty() && m_queue.top().due <= end) {
        Entry entry = m_queue.top();
        m_queue.pop();
        m_now = std::max(m_now, entry.due);
        if (auto action = std::exchange(*entry.action, nullptr))
            action();
    }
    m_now = end;
}

std::size_t VirtualScheduler::pendingCount() const {
    auto copy = m_queue;
    std::size_t count = 0;
    for (; !copy.empty(); copy.pop())
        count += static_cast<bool>(*copy.top().action);
    return count;
}

void postToUiThread(std::function<void()> action) {
    auto* application = QCoreApplication::instance();
    if (!application) {
        // A late callback (a gRPC answer during shut-down) has nowhere to run. What it holds is kept to the end of
        // the process instead of being released on the caller's thread: there, releasing the last gRPC channel would
        // free gRPC's shared callback queue from that queue's own thread.
        static std::mutex keptMutex;
        static auto* kept = new std::vector<std::function<void()>>();
        const std::lock_guard lock(keptMutex);
        kept->push_back(std::move(action));
        return;
    }
    // Qt lets go of its reference to the functor only after posting it, so when the UI thread runs it first, the
    // functor dies here, on the caller's thread. The action is therefore taken out of it and released where it runs:
    // what it captured (a gRPC call and its channel) always ends on the UI thread.
    QMetaObject::invokeMethod(
        application, [action = std::move(action)]() mutable { std::exchange(action, nullptr)(); },
        Qt::QueuedConnection);
}

} // namespace zelno
