#pragma once

#include "state/stream.h"

#include <list>
#include <memory>
#include <vector>

namespace zelno::detail {

// The listeners of a hot stream (the subjects): delivery to a snapshot, so listeners may come and go meanwhile.
template <typename T> class SinkList : public std::enable_shared_from_this<SinkList<T>> {
public:
    bool closed = false;

    bool isEmpty() const { return m_sinks.empty(); }

    template <typename F> void each(F deliver) {
        const std::vector<StreamSink<T>> snapshot(m_sinks.begin(), m_sinks.end());
        for (const auto& sink : snapshot)
            deliver(sink);
    }

    // Keeps `sink` until the returned cleanup runs (the listener cancels).
    Cleanup attach(StreamSink<T> sink) {
        auto position = m_sinks.insert(m_sinks.end(), std::move(sink));
        std::weak_ptr<SinkList> weak = this->shared_from_this();
        return [weak, position] {
            if (auto alive = weak.lock())
                alive->m_sinks.erase(position);
        };
    }

private:
    std::list<StreamSink<T>> m_sinks;
};

} // namespace zelno::detail
