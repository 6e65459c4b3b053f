#include "features/proxy/model/proxy_failure.h"

#include "core/model/error_text.h"

namespace zelno {

QString textOf(const ProxyUnexpectedFailure& failure) {
    return QStringLiteral("ProxyFailure.unexpected(error: ") + errorText(failure.error) +
           QStringLiteral(", stackTrace: ") +
           (failure.stackTrace.isEmpty() ? QStringLiteral("null") : failure.stackTrace) + u')';
}

QString textOf(const ServiceNotRunning&) {
    return QStringLiteral("ProxyFailure.serviceNotRunning()");
}

QString textOf(const ProxyFailure& failure) {
    return std::visit([](const auto& active) { return textOf(active); }, failure);
}

ErrorPair present(const ProxyFailure& failure, const TextLookup& t) {
    if (std::holds_alternative<ServiceNotRunning>(failure))
        return ErrorPair{.type = t.text(QStringLiteral("errors.singbox.serviceNotRunning"))};
    return ErrorPair{.type = t.text(QStringLiteral("errors.unexpected"))};
}

} // namespace zelno
