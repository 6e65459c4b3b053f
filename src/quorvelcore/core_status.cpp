/*
 * Turns the core's state answer into a CoreStatus, and a stopped status with an alert into a
 * connection failure. For a stopped core, fromCoreInfo() narrows the message type to an alert
 * through alertOf(); getCoreAlert() later maps that alert, with its message, to a failure. The
 * text and the hash include the alert and message of a stopped status.
 */
#include "quorvelcore/core_status.h"

#include "state/value_hash.h"

#include <stdexcept>

namespace zelno {

namespace {

// Several types share one alert, so the exact type is lost here: ERROR_PARSING_CONFIG becomes
// emptyConfiguration, which getCoreAlert() reports as InvalidConfig.
CoreAlert alertOf(qcore::MessageType type) {
    switch (type) {
    case qcore::EMPTY_CONFIGURATION:
    case qcore::ERROR_BUILDING_CONFIG:
    case qcore::ERROR_PARSING_CONFIG:
    case qcore::ERROR_READING_CONFIG:
    case qcore::ERROR_EXTENSION:
        return CoreAlert::emptyConfiguration;
    case qcore::START_COMMAND_SERVER:
        return CoreAlert::startCommandServer;
    case qcore::CREATE_SERVICE:
    case qcore::ALREADY_STOPPED:
        return CoreAlert::createService;
    case qcore::START_SERVICE:
    case qcore::UNEXPECTED_ERROR:
    case qcore::ALREADY_STARTED:
    case qcore::INSTANCE_NOT_FOUND:
    case qcore::INSTANCE_NOT_STOPPED:
    case qcore::INSTANCE_NOT_STARTED:
        return CoreAlert::startService;
    default:
        // A type without a case above, such as a newer core's, is treated as a configuration
        // problem too.
        return CoreAlert::emptyConfiguration;
    }
}

} // namespace

CoreStatus CoreStatus::stopped(std::optional<CoreAlert> alert, std::optional<QString> message) {
    return CoreStatus(Stopped{alert, std::move(message)});
}

CoreStatus CoreStatus::starting() {
    return CoreStatus(Starting{});
}

CoreStatus CoreStatus::started() {
    return CoreStatus(Started{});
}

CoreStatus CoreStatus::stopping() {
    return CoreStatus(Stopping{});
}

CoreStatus CoreStatus::fromCoreInfo(const qcore::CoreInfoResponse& response) {
    switch (response.corestate()) {
    case qcore::STARTING:
        return starting();
    case qcore::STARTED:
        return started();
    case qcore::STOPPING:
        return stopping();
    case qcore::STOPPED: {
        const auto type = response.messagetype();
        // EMPTY is kept from alertOf(), whose default would make it emptyConfiguration; without an
        // alert, getCoreAlert() reports no failure for the stop.
        const auto alert = type == qcore::EMPTY ? std::nullopt : std::optional<CoreAlert>(alertOf(type));
        // The message is set even when the answer has no text: it is then an empty string, not
        // nullopt.
        return stopped(alert, QString::fromStdString(response.message()));
    }
    default:
        // A proto3 enum field can hold a number this client has no name for, so the switch needs
        // this way out.
        throw std::runtime_error("unexpected status [" + response.ShortDebugString() + "]");
    }
}

std::optional<CoreConnectionFailure> CoreStatus::getCoreAlert(const CoreStatus& status) {
    const auto* stop = status.asStopped();
    if (stop == nullptr || !stop->alert)
        return std::nullopt;
    switch (*stop->alert) {
    case CoreAlert::emptyConfiguration:
        return InvalidConfig{stop->message};
    case CoreAlert::requestNotificationPermission:
        return MissingNotificationPermission{stop->message};
    case CoreAlert::requestVPNPermission:
        return MissingVpnPermission{stop->message};
    case CoreAlert::startCommandServer:
    case CoreAlert::createService:
    case CoreAlert::startService:
    case CoreAlert::alreadyStarted:
    case CoreAlert::startFailed:
        break;
    }
    // The alert's name is kept in the text, since the failure type no longer tells these alerts
    // apart.
    return UnexpectedConnectionFailure::withText(coreAlertName(*stop->alert) + QStringLiteral(" - ") +
                                                 stop->message.value_or(QStringLiteral("null")));
}

QString textOf(const CoreStatus& status) {
    if (const auto* stop = status.asStopped()) {
        return QStringLiteral("CoreStatus.stopped(alert: ") +
               (stop->alert ? textOf(*stop->alert) : QStringLiteral("null")) + QStringLiteral(", message: ") +
               stop->message.value_or(QStringLiteral("null")) + u')';
    }
    if (std::holds_alternative<CoreStatus::Starting>(status.value()))
        return QStringLiteral("CoreStatus.starting()");
    if (std::holds_alternative<CoreStatus::Started>(status.value()))
        return QStringLiteral("CoreStatus.started()");
    return QStringLiteral("CoreStatus.stopping()");
}

} // namespace zelno

std::size_t std::hash<zelno::CoreStatus>::operator()(const zelno::CoreStatus& status) const noexcept {
    // The variant's index separates the states; a stopped status also mixes in its alert and
    // message.
    std::size_t seed = status.value().index();
    if (const auto* stop = status.asStopped()) {
        seed = zelno::detail::combineHash(seed, zelno::hashOf(stop->alert));
        seed = zelno::detail::combineHash(seed, zelno::hashOf(stop->message));
    }
    return seed;
}
