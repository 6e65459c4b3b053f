/*
 * Builds lazy push streams from a source function that writes into a sink and returns its cleanup.
 * Listening creates one shared state, runs the source at once and hands back a move-only handle;
 * values go from sink to state to handler, while pause and cancel go from handle to state. An
 * operator wraps its upstream in a new source that listens upstream and writes into the downstream
 * sink, so a chain is a row of separate listenings linked by their cleanups. A source may deliver
 * everything before listen returns, so the end can come before the cleanup or the handle exists.
 */
#pragma once

// Stream<T>: a multi-listener sequence of values, errors and an end, delivered synchronously on the UI thread.
// A stream is a recipe: every `listen` runs its source anew (a database watch runs its query for each listener);
// subjects (BehaviorSubject, PublishSubject) share one source among many listeners.
//
//   Stream<int> numbers = Stream<int>::create([](StreamSink<int> sink) {
//       sink.add(1);
//       sink.add(2);
//       sink.close();
//       return [] { /* cleanup: runs once, on cancel or after close */ };
//   });
//   Subscription sub = numbers.map([](int n) { return n * 10; }).distinct().listen([](int n) { ... });
//   sub.pause(); sub.resume(); sub.cancel();   // destroying `sub` cancels too
//
// Producers on other threads hand values over with postToUiThread (state/scheduler.h) before adding them.

#include "state/scheduler.h"
#include "state/text_form.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace zelno {

using ErrorPtr = std::exception_ptr;
using Cleanup = std::function<void()>;

namespace detail {

// Shared state of one listening: active until cancelled or closed; buffers events while paused.
class SubscriptionState : public std::enable_shared_from_this<SubscriptionState> {
public:
    virtual ~SubscriptionState() = default;

    bool isActive() const { return m_active; }
    bool isCancelled() const { return m_cancelled; }
    bool isPaused() const { return m_pauseCount > 0; }

    void setCleanup(Cleanup cleanup);
    void cancel();
    // Pauses nest: after two calls, one resume leaves the count at 1 and events still queue. Only
    // this listening holds its events back; the source and the listenings upstream keep running.
    void pause() { ++m_pauseCount; }
    void resume();

protected:
    // Delivers now, or later when paused.
    void dispatch(std::function<void()> event);
    // Ends the listening from the source's side. m_cancelled stays false, which is how doOnCancel
    // tells an ordinary end from a cancel.
    void finish();

private:
    void runCleanup();

    bool m_active = true;
    bool m_cancelled = false;
    // runCleanup sets this before it calls the cleanup, so a cleanup that cancels again cannot
    // start a second run.
    bool m_cleanupDone = false;
    int m_pauseCount = 0;
    Cleanup m_cleanup;
    // Each queued event holds a strong reference to this state, a cycle that lasts until the queue
    // is drained or a cancel clears it.
    std::deque<std::function<void()>> m_buffer;
};

// Adds the handlers to the listening state. A handler may be empty; its event is then dropped, so
// an error without an error handler is not rethrown.
template <typename T> class SinkState final : public SubscriptionState {
public:
    SinkState(std::function<void(const T&)> onData, std::function<void(ErrorPtr)> onError, std::function<void()> onDone)
        : m_onData(std::move(onData))
        , m_onError(std::move(onError))
        , m_onDone(std::move(onDone)) {}

    void add(T value) {
        if (!isActive())
            return;
        // The handler may drop the last other owner of this state, for example by destroying its
        // Subscription, so the event itself keeps the state alive until it has run.
        auto self = shared_from_this();
        dispatch([this, self, value = std::move(value)] {
            if (m_onData)
                m_onData(value);
        });
    }
    void addError(ErrorPtr error) {
        if (!isActive())
            return;
        auto self = shared_from_this();
        dispatch([this, self, error] {
            if (m_onError)
                m_onError(error);
        });
    }
    void close() {
        if (!isActive())
            return;
        auto self = shared_from_this();
        // The end goes through the same queue as the values: after a pause, add(1) and close(),
        // the listener gets 1 and then the end on resume.
        dispatch([this, self] {
            // A cleanup that is already stored runs before the done handler. When the source
            // closes before it returns, the cleanup runs later, from setCleanup.
            finish();
            if (auto onDone = std::exchange(m_onDone, {}))
                onDone();
        });
    }

private:
    std::function<void(const T&)> m_onData;
    std::function<void(ErrorPtr)> m_onError;
    std::function<void()> m_onDone;
};

} // namespace detail

// Handle of one listening. Destroying it cancels.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<detail::SubscriptionState> state)
        : m_state(std::move(state)) {}
    Subscription(Subscription&&) noexcept = default;
    // Cancels the listening held so far before taking over the other, so assigning to the same
    // variable replaces the old listening. The self test keeps a self-move from cancelling its
    // own.
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        // The handle is emptied first, so a cleanup that reaches back to it finds nothing left to
        // cancel, and the local pointer keeps the state alive through the call.
        if (auto state = std::exchange(m_state, nullptr))
            state->cancel();
    }
    void pause() {
        if (m_state)
            m_state->pause();
    }
    void resume() {
        if (m_state)
            m_state->resume();
    }
    bool isActive() const { return m_state && m_state->isActive(); }
    bool isPaused() const { return m_state && m_state->isPaused(); }

private:
    std::shared_ptr<detail::SubscriptionState> m_state;
};

// What a source writes into. Cheap to copy; writes after cancel or close are ignored.
template <typename T> class StreamSink {
public:
    explicit StreamSink(std::shared_ptr<detail::SinkState<T>> state)
        : m_state(std::move(state)) {}
    void add(T value) const { m_state->add(std::move(value)); }
    void addError(ErrorPtr error) const { m_state->addError(std::move(error)); }
    // Wraps a plain error object. An ErrorPtr argument picks the overload above, since a
    // non-template wins over a template on an equal match, and so is not wrapped twice.
    template <typename E> void addError(E error) const { addError(std::make_exception_ptr(std::move(error))); }
    void close() const { m_state->close(); }
    bool isActive() const { return m_state->isActive(); }
    bool isCancelled() const { return m_state->isCancelled(); }

private:
    std::shared_ptr<detail::SinkState<T>> m_state;
};

// Copies share one source function through m_source. Operators can therefore capture a copy of
// *this cheaply, and that copy keeps the upstream recipe alive after the original stream is gone.
template <typename T> class Stream {
public:
    using value_type = T;
    using Source = std::function<Cleanup(StreamSink<T>)>;

    Stream()
        : Stream(empty()) {}
    explicit Stream(Source source)
        : m_source(std::make_shared<Source>(std::move(source))) {}

    static Stream create(Source source) { return Stream(std::move(source)); }
    static Stream empty() {
        return Stream([](StreamSink<T> sink) {
            sink.close();
            return Cleanup();
        });
    }
    // Neither emits nor ends; the listening lasts until it is cancelled.
    static Stream never() {
        return Stream([](StreamSink<T>) { return Cleanup(); });
    }
    static Stream value(T value) { return fromValues({std::move(value)}); }
    static Stream fromValues(std::vector<T> values) {
        return Stream([values = std::move(values)](StreamSink<T> sink) {
            for (const auto& value : values)
                sink.add(value);
            sink.close();
            return Cleanup();
        });
    }
    static Stream error(ErrorPtr error) {
        return Stream([error](StreamSink<T> sink) {
            sink.addError(error);
            sink.close();
            return Cleanup();
        });
    }
    // One value (or error) when the task completes, then the end.
    static Stream fromTask(std::function<QCoro::Task<T>()> start) {
        // The coroutine lambda captures nothing and takes the task and sink as parameters, which
        // live in the coroutine frame; captures would be gone with the temporary lambda after the
        // first suspension. A cancel does not stop the task, its late result is just ignored by
        // the sink.
        return Stream([start = std::move(start)](StreamSink<T> sink) {
            [](QCoro::Task<T> task, StreamSink<T> target) -> QCoro::Task<> {
                try {
                    target.add(co_await std::move(task));
                } catch (...) {
                    target.addError(std::current_exception());
                }
                target.close();
            }(start(), sink);
            return Cleanup();
        });
    }

    Subscription listen(std::function<void(const T&)> onData, std::function<void(ErrorPtr)> onError = {},
                        std::function<void()> onDone = {}) const {
        auto state = std::make_shared<detail::SinkState<T>>(std::move(onData), std::move(onError), std::move(onDone));
        Subscription subscription(state);
        Cleanup cleanup;
        try {
            cleanup = (*m_source)(StreamSink<T>(state));
        } catch (...) {
            // A source that throws ends the listening with an error and then the done handler, as
            // if it had reported the failure itself.
            state->addError(std::current_exception());
            state->close();
        }
        // Must follow the source call. With a source such as fromValues the state is normally
        // closed by now, and setCleanup then runs the cleanup at once instead of storing it.
        state->setCleanup(std::move(cleanup));
        return subscription;
    }

    // ---- operators ----

    template <typename F> auto map(F transform) const -> Stream<std::decay_t<std::invoke_result_t<F, const T&>>> {
        using R = std::decay_t<std::invoke_result_t<F, const T&>>;
        return transformed<R>([transform](const T& value, const StreamSink<R>& sink) { sink.add(transform(value)); });
    }

    Stream where(std::function<bool(const T&)> keep) const {
        return transformed<T>([keep](const T& value, const StreamSink<T>& sink) {
            if (keep(value))
                sink.add(value);
        });
    }

    // Drops a value equal to the one before it.
    Stream distinct(std::function<bool(const T&, const T&)> equal = valuesEqual<T>) const {
        auto source = *this;
        return Stream([source, equal](StreamSink<T> sink) {
            // Created per listening, so two listeners compare independently. 1, 1, 2, 1 comes out
            // as 1, 2, 1, because only the direct predecessor counts; the first value passes since
            // nothing is stored yet.
            auto last = std::make_shared<std::optional<T>>();
            return source.forward(sink, [sink, equal, last](const T& value) {
                if (*last && equal(**last, value))
                    return;
                *last = value;
                sink.add(value);
            });
        });
    }

    Stream startWith(T first) const {
        auto source = *this;
        return Stream([source, first](StreamSink<T> sink) {
            // Sent before the upstream is listened to, so it precedes even the values a source
            // emits at once.
            sink.add(first);
            return source.forward(sink, [sink](const T& value) { sink.add(value); });
        });
    }

    Stream endWith(T last) const {
        auto source = *this;
        return Stream([source, last](StreamSink<T> sink) {
            // Takes over the end: the upstream's done handler adds the last value while the
            // downstream sink is still open, then closes it. An error passes through and does not
            // count as the end.
            return source.forward(
                sink, [sink](const T& value) { sink.add(value); }, {},
                [sink, last] {
                    sink.add(last);
                    sink.close();
                });
        });
    }

    Stream doOnData(std::function<void(const T&)> action) const {
        return transformed<T>([action](const T& value, const StreamSink<T>& sink) {
            // If the action throws, the listener gets that error in place of the value.
            action(value);
            sink.add(value);
        });
    }

    Stream doOnError(std::function<void(ErrorPtr)> action) const {
        auto source = *this;
        return Stream([source, action](StreamSink<T> sink) {
            return source.forward(
                sink, [sink](const T& value) { sink.add(value); },
                [sink, action](ErrorPtr error) {
                    action(error);
                    sink.addError(error);
                });
        });
    }

    Stream doOnDone(std::function<void()> action) const {
        auto source = *this;
        return Stream([source, action](StreamSink<T> sink) {
            return source.forward(
                sink, [sink](const T& value) { sink.add(value); }, {},
                [sink, action] {
                    // Runs before the end is passed on, and not on a cancel, which skips the done
                    // handlers.
                    action();
                    sink.close();
                });
        });
    }

    Stream doOnListen(std::function<void()> action) const {
        auto source = *this;
        return Stream([source, action](StreamSink<T> sink) {
            action();
            return source.forward(sink, [sink](const T& value) { sink.add(value); });
        });
    }

    // Runs when the listener cancels (not when the stream ends by itself).
    Stream doOnCancel(std::function<void()> action) const {
        auto source = *this;
        return Stream([source, action](StreamSink<T> sink) {
            auto inner = source.forward(sink, [sink](const T& value) { sink.add(value); });
            return Cleanup([inner, action, sink] {
                // cancel() sets the cancelled flag before it runs the cleanup, so the flag is
                // reliable here. The action runs while the upstream is still being listened to.
                if (sink.isCancelled())
                    action();
                if (inner)
                    inner();
            });
        });
    }

    // Each error becomes a value; the stream stays open.
    template <typename F> auto handleErrors(F toValue) const -> Stream<T> {
        auto source = *this;
        return Stream([source, toValue](StreamSink<T> sink) {
            // With a toValue that returns 0, the sequence 1, error, 2 reaches the listener as 1,
            // 0, 2.
            return source.forward(
                sink, [sink](const T& value) { sink.add(value); },
                [sink, toValue](ErrorPtr error) { sink.add(toValue(error)); });
        });
    }

    // Emits the newest value once `window` has passed since the first value of a burst; values inside the window
    // replace each other.
    Stream throttleTrailing(Millis window) const {
        auto source = *this;
        return Stream([source, window](StreamSink<T> sink) {
            struct Window {
                std::optional<T> pending;
                Timer timer;
            };
            auto state = std::make_shared<Window>();
            auto inner = source.forward(
                sink,
                [sink, state, window](const T& value) {
                    // With a window of 100 ms and values a, b, c at 0, 30 and 60 ms, a starts the
                    // timer, b and c only replace the pending value, and c goes out at 100 ms.
                    state->pending = value;
                    if (!state->timer.isActive()) {
                        state->timer = Scheduler::current().schedule(window, [sink, state] {
                            // Reset before the value is sent, so that a value arriving during
                            // sink.add opens a new window.
                            state->timer = Timer();
                            if (auto value = std::exchange(state->pending, std::nullopt))
                                sink.add(std::move(*value));
                        });
                    }
                },
                {},
                [sink, state] {
                    // The end does not wait for the window: the pending value goes out at once,
                    // then the close. Errors take the default path and can overtake a pending
                    // value.
                    state->timer.cancel();
                    if (auto value = std::exchange(state->pending, std::nullopt))
                        sink.add(std::move(*value));
                    sink.close();
                });
            return Cleanup([inner, state] {
                // The timer belongs to this operator, so cancelling the upstream alone would leave
                // it scheduled.
                state->timer.cancel();
                if (inner)
                    inner();
            });
        });
    }

    // Emits a value once no newer one arrived for `quiet`.
    Stream debounce(Millis quiet) const {
        auto source = *this;
        return Stream([source, quiet](StreamSink<T> sink) {
            struct Pending {
                std::optional<T> value;
                Timer timer;
            };
            auto state = std::make_shared<Pending>();
            auto inner = source.forward(
                sink,
                [sink, state, quiet](const T& value) {
                    // Unlike throttleTrailing, each value starts the wait again, which relies on
                    // the replaced timer handle ending its earlier wait. With quiet at 100 ms and
                    // values at 0 and 60 ms, only the second goes out, at 160 ms.
                    state->value = value;
                    state->timer = Scheduler::current().schedule(quiet, [sink, state] {
                        if (auto value = std::exchange(state->value, std::nullopt))
                            sink.add(std::move(*value));
                    });
                },
                {},
                [sink, state] {
                    state->timer.cancel();
                    if (auto value = std::exchange(state->value, std::nullopt))
                        sink.add(std::move(*value));
                    sink.close();
                });
            return Cleanup([inner, state] {
                state->timer.cancel();
                if (inner)
                    inner();
            });
        });
    }

    // Listens to `source` and forwards into `sink` through the given handlers (errors and the end pass through
    // unless handled); the returned cleanup cancels the inner listening.
    Cleanup forward(const StreamSink<auto>& sink, std::function<void(const T&)> onData,
                    std::function<void(ErrorPtr)> onError = {}, std::function<void()> onDone = {}) const {
        // An empty handler selects the pass-through default, which is why operators pass {} for
        // errors they do not treat. The sink may carry a type other than T, as it does for map.
        if (!onError)
            onError = [sink](ErrorPtr error) { sink.addError(error); };
        if (!onDone)
            onDone = [sink] { sink.close(); };
        // std::function needs copyable captures and Subscription is move-only, hence the
        // shared_ptr. Cancelling after the upstream has ended does nothing.
        auto inner = std::make_shared<Subscription>(listen(std::move(onData), std::move(onError), std::move(onDone)));
        return [inner] { inner->cancel(); };
    }

private:
    // Common base of map, where and doOnData: step is called per value and decides what, if
    // anything, to write into the sink.
    template <typename R> Stream<R> transformed(std::function<void(const T&, const StreamSink<R>&)> step) const {
        auto source = *this;
        return Stream<R>([source, step](StreamSink<R> sink) {
            return source.forward(sink, [sink, step](const T& value) {
                // The try also covers delivery inside sink.add, so an exception from a handler
                // further down can come back as an error on this same stream, and the source goes
                // on.
                try {
                    step(value, sink);
                } catch (...) {
                    sink.addError(std::current_exception());
                }
            });
        });
    }

    std::shared_ptr<Source> m_source;
};

// The first value of a stream; fails with the stream's first error, or when it ends without a value.
class StreamEndedError : public std::runtime_error {
public:
    StreamEndedError()
        : std::runtime_error("Bad state: No element") {}
};

template <typename T> QCoro::Task<T> firstOf(Stream<T> stream);

} // namespace zelno

#include "state/completion.h"

namespace zelno {

template <typename T> QCoro::Task<T> firstOf(Stream<T> stream) {
    auto completion = std::make_shared<Completion<T>>();
    // The handlers need a handle that listen has yet to return, so they share this one, which is
    // empty until the assignment below.
    auto subscription = std::make_shared<Subscription>();
    *subscription = stream.listen(
        [completion, subscription](const T& value) {
            completion->complete(value);
            subscription->cancel();
        },
        [completion, subscription](ErrorPtr error) {
            completion->fail(error);
            subscription->cancel();
        },
        [completion] { completion->fail(std::make_exception_ptr(StreamEndedError())); });
    // A value delivered while listening arrived before the handle was stored.
    if (completion->isDone())
        subscription->cancel();
    co_return co_await completion->wait();
}

} // namespace zelno
