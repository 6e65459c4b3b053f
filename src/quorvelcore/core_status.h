#pragma once

#include "qcore.pb.h"
#include "quorvelcore/core_alert.h"
#include "quorvelcore/core_connection_failure.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <variant>

namespace zelno {

// The system's view of the core's state, made from the core's status answers.
class CoreStatus final {
public:
    struct Stopped {
        std::optional<CoreAlert> alert;
        std::optional<QString> message;
        friend bool operator==(const Stopped&, const Stopped&) = default;
    };
    struct Starting {
        friend bool operator==(const Starting&, const Starting&) = default;
    };
    struct Started {
        friend bool operator==(const Started&, const Started&) = default;
    };
    struct Stopping {
        friend bool operator==(const Stopping&, const Stopping&) = default;
    };
    using Value = std::variant<Stopped, Starting, Started, Stopping>;

    static CoreStatus stopped(std::optional<CoreAlert> alert = std::nullopt,
                              std::optional<QString> message = std::nullopt);
    static CoreStatus starting();
    static CoreStatus started();
    static CoreStatus stopping();

    // Throws std::runtime_error for a state outside the four known ones.
    static CoreStatus fromCoreInfo(const qcore::CoreInfoResponse& response);
    // The connection failure that a stop with an alert stands for; none for everything else.
    static std::optional<CoreConnectionFailure> getCoreAlert(const CoreStatus& status);

    const Value& value() const { return m_value; }
    // The stop's fields, or null when the status is not stopped.
    const Stopped* asStopped() const { return std::get_if<Stopped>(&m_value); }

    friend bool operator==(const CoreStatus&, const CoreStatus&) = default;

private:
    explicit CoreStatus(Value value)
        : m_value(std::move(value)) {}

    Value m_value;
};

// "CoreStatus.stopped(alert: CoreAlert.x, message: m)" with "null" for what is missing, "CoreStatus.starting()", ...
QString textOf(const CoreStatus& status);

} // namespace zelno

template <> struct std::hash<zelno::CoreStatus> {
    std::size_t operator()(const zelno::CoreStatus& status) const noexcept;
};
