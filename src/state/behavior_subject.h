/*
 * Keeps the newest event and the list of listeners in one shared block, which add, addError and
 * close update before they notify anyone. Streams handed out hold that block weakly, so they do
 * not keep the subject alive. After close, further events are ignored, but the last one can still
 * be replayed.
 */
#pragma once

// A hot stream that remembers its newest value (or error) and replays it to every new listener first.
//
//   BehaviorSubject<CoreStatus> status(CoreStatus::stopped());
//   auto sub = status.stream().listen(...);   // receives the current status at once
//   status.add(CoreStatus::starting());
//   status.value();                             // the newest value, if any

#include "state/sink_list.h"

#include <variant>

namespace zelno {

template <typename T> class BehaviorSubject {
public:
    BehaviorSubject()
        : m_shared(std::make_shared<Shared>()) {}
    explicit BehaviorSubject(T seed)
        : BehaviorSubject() {
        m_shared->latest = std::move(seed);
    }
    BehaviorSubject(const BehaviorSubject&) = delete;
    BehaviorSubject& operator=(const BehaviorSubject&) = delete;

    void add(const T& value) {
        if (m_shared->closed)
            return;
        // Stored before delivery, so a listener that joins from inside a callback is replayed this
        // value and not the one before.
        m_shared->latest = value;
        m_shared->each([&](const StreamSink<T>& sink) { sink.add(value); });
    }
    void addError(ErrorPtr error) {
        if (m_shared->closed)
            return;
        // The error takes the place of the last value, so value() returns nullopt until the next
        // add.
        m_shared->latest = error;
        m_shared->each([&](const StreamSink<T>& sink) { sink.addError(error); });
    }
    void close() {
        if (m_shared->closed)
            return;
        // Set before the sinks are told, so a callback that calls add or close again returns at
        // once.
        m_shared->closed = true;
        m_shared->each([](const StreamSink<T>& sink) { sink.close(); });
    }
    bool isClosed() const { return m_shared->closed; }
    bool hasListener() const { return !m_shared->isEmpty(); }

    std::optional<T> value() const {
        if (auto* value = std::get_if<T>(&m_shared->latest))
            return *value;
        return std::nullopt;
    }

    Stream<T> stream() const {
        std::weak_ptr<Shared> weak = m_shared;
        return Stream<T>([weak](StreamSink<T> sink) -> Cleanup {
            auto shared = weak.lock();
            if (!shared) {
                sink.close();
                return {};
            }
            // Replay comes before the closed check: after add(3) and close(), a late listener
            // receives 3 and then the close.
            if (auto* value = std::get_if<T>(&shared->latest))
                sink.add(*value);
            else if (auto* error = std::get_if<ErrorPtr>(&shared->latest))
                sink.addError(*error);
            if (shared->closed) {
                sink.close();
                return {};
            }
            return shared->attach(std::move(sink));
        });
    }

private:
    struct Shared : detail::SinkList<T> {
        // monostate means that nothing has been added yet, in which case a new listener gets no
        // replay.
        std::variant<std::monostate, T, ErrorPtr> latest;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace zelno
