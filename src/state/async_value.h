#pragma once

// AsyncValue<T>: the state of something loaded asynchronously: loading, data or error. Loading and error carry the
// previous data along, so a view can keep showing it while a refresh runs or after it failed.
//
//   AsyncValue<int> state = AsyncValue<int>::loading();
//   state = AsyncValue<int>::data(3);
//   state = AsyncValue<int>::loading().withPrevious(state);   // isLoading() and still valueOrNull() == 3
//   state.when([] { ... loading ... }, [](const int& v) { ... }, [](ErrorPtr e) { ... });

#include "state/stream.h"
#include "state/text_form.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zelno {

template <typename T> class AsyncValue {
public:
    using value_type = T;
    enum class Kind { loading, data, error };

    static AsyncValue loading() { return AsyncValue(Kind::loading, std::nullopt, nullptr); }
    static AsyncValue data(T value) { return AsyncValue(Kind::data, std::move(value), nullptr); }
    static AsyncValue error(ErrorPtr error) { return AsyncValue(Kind::error, std::nullopt, std::move(error)); }
    template <typename E> static AsyncValue error(E error) { return AsyncValue::error(std::make_exception_ptr(error)); }

    // Loading and error keep the previous value (and a loading state the previous error).
    AsyncValue withPrevious(const AsyncValue& previous) const {
        if (m_kind == Kind::data)
            return *this;
        AsyncValue merged = *this;
        if (!merged.m_value)
            merged.m_value = previous.m_value;
        if (m_kind == Kind::loading && !merged.m_error)
            merged.m_error = previous.m_error;
        return merged;
    }

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_kind == Kind::loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return static_cast<bool>(m_error); }
    bool isData() const { return m_kind == Kind::data; }
    bool isError() const { return m_kind == Kind::error; }

    // A pointer into this value: on a temporary (`ref.read(provider).valueOrNull()`) it would dangle, so name the
    // value first.
    const T* valueOrNull() const& { return m_value ? &*m_value : nullptr; }
    const T* valueOrNull() const&& = delete;
    // The value; rethrows the error in the error state, and fails while loading without a value. On a temporary
    // (`ref.read(provider).requireValue()`) it is a copy, so binding it to a reference keeps it alive.
    const T& requireValue() const& {
        checkValue();
        return *m_value;
    }
    T requireValue() && {
        checkValue();
        return std::move(*m_value);
    }
    ErrorPtr error() const { return m_error; }

    template <typename L, typename D, typename E> auto when(L onLoading, D onData, E onError) const {
        switch (m_kind) {
        case Kind::loading:
            return onLoading();
        case Kind::error:
            return onError(m_error);
        case Kind::data:
            break;
        }
        return onData(*m_value);
    }

    bool operator==(const AsyncValue& other) const {
        if (m_kind != other.m_kind || m_error != other.m_error || m_value.has_value() != other.m_value.has_value())
            return false;
        return !m_value || valuesEqual(*m_value, *other.m_value);
    }

private:
    void checkValue() const {
        if (m_kind == Kind::error)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw std::logic_error("AsyncValue has no value yet");
    }

    AsyncValue(Kind kind, std::optional<T> value, ErrorPtr error)
        : m_kind(kind)
        , m_value(std::move(value))
        , m_error(std::move(error)) {}

    Kind m_kind;
    std::optional<T> m_value;
    ErrorPtr m_error;
};

// Awaits a task that yields its failure as the value's error; a failure it throws anyway becomes the error too.
template <typename T, typename Start> QCoro::Task<AsyncValue<T>> settle(Start start) {
    try {
        auto running = start();
        co_return co_await std::move(running);
    } catch (...) {
        co_return AsyncValue<T>::error(std::current_exception());
    }
}

template <typename T> QString textOf(const AsyncValue<T>& value) {
    switch (value.kind()) {
    case AsyncValue<T>::Kind::loading:
        return value.hasValue() ? QStringLiteral("AsyncLoading(value: ") + describe(*value.valueOrNull()) + ")"
                                : QStringLiteral("AsyncLoading()");
    case AsyncValue<T>::Kind::error:
        return QStringLiteral("AsyncError(error: ") + describeError(value.error()) + ")";
    case AsyncValue<T>::Kind::data:
        break;
    }
    return QStringLiteral("AsyncData(value: ") + describe(*value.valueOrNull()) + ")";
}

} // namespace zelno
