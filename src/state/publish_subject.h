/*
 * Keeps one shared list of sinks: listening through a stream attaches a sink to it, and add,
 * addError and close walk that list to pass each event on. Nothing is stored for later listeners.
 */
#pragma once

// A hot stream shared by many listeners: what is added reaches everyone listening at that moment.
//
//   PublishSubject<QString> logs;
//   auto sub = logs.stream().listen([](const QString& line) { ... });
//   logs.add("started");

#include "state/sink_list.h"

namespace zelno {

template <typename T> class PublishSubject {
public:
    PublishSubject()
        : m_shared(std::make_shared<detail::SinkList<T>>()) {}
    PublishSubject(const PublishSubject&) = delete;
    PublishSubject& operator=(const PublishSubject&) = delete;

    void add(const T& value) {
        m_shared->each([&](const StreamSink<T>& sink) { sink.add(value); });
    }
    void addError(ErrorPtr error) {
        m_shared->each([&](const StreamSink<T>& sink) { sink.addError(error); });
    }
    void close() {
        if (m_shared->closed)
            return;
        // Set before the sinks are told, so a sink that calls close() again returns at once, and
        // one that listens again is closed instead of attached.
        m_shared->closed = true;
        m_shared->each([](const StreamSink<T>& sink) { sink.close(); });
    }
    bool isClosed() const { return m_shared->closed; }
    bool hasListener() const { return !m_shared->isEmpty(); }

    Stream<T> stream() const {
        // Weak, so a stream that outlives the subject doesn't keep the list alive.
        std::weak_ptr<detail::SinkList<T>> weak = m_shared;
        return Stream<T>([weak](StreamSink<T> sink) -> Cleanup {
            auto shared = weak.lock();
            // Listening after close() or after the subject is gone ends the new sink immediately,
            // with an empty cleanup because nothing was attached.
            if (!shared || shared->closed) {
                sink.close();
                return {};
            }
            return shared->attach(std::move(sink));
        });
    }

private:
    std::shared_ptr<detail::SinkList<T>> m_shared;
};

} // namespace zelno
