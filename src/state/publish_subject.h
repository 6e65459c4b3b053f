#pragma once

// A hot stream shared by many listeners: what is added reaches everyone listening at that moment.
//
//   PublishSubject<QString> logs;
//   auto sub = logs.stream().listen([](const QString& line) { ... });
//   logs.add("started");

#include "state/stream.h"

#include <list>

namespace zelno {

template <typename T> class PublishSubject {
public:
    PublishSubject()
        : m_shared(std::make_shared<Shared>()) {}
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
        m_shared->closed = true;
        m_shared->each([](const StreamSink<T>& sink) { sink.close(); });
    }
    bool isClosed() const { return m_shared->closed; }
    bool hasListener() const { return !m_shared->sinks.empty(); }

    Stream<T> stream() const {
        std::weak_ptr<Shared> weak = m_shared;
        return Stream<T>([weak](StreamSink<T> sink) -> Cleanup {
            auto shared = weak.lock();
            if (!shared || shared->closed) {
                sink.close();
                return {};
            }
            auto position = shared->sinks.insert(shared->sinks.end(), sink);
            return [weak, position] {
                if (auto alive = weak.lock())
                    alive->sinks.erase(position);
            };
        });
    }

private:
    struct Shared {
        std::list<StreamSink<T>> sinks;
        bool closed = false;
        template <typename F> void each(F deliver) {
            auto snapshot = std::vector<StreamSink<T>>(sinks.begin(), sinks.end());
            for (const auto& sink : snapshot)
                deliver(sink);
        }
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace zelno
