/*
 * Gives a proxy failure its debug text and its localised heading; the error inside an unexpected
 * failure is left out of the heading.
 */
#include "features/proxy/model/proxy_failure.h"

namespace zelno {

QString textOf(const ServiceNotRunning&) {
    return QStringLiteral("ProxyFailure.serviceNotRunning()");
}

ErrorPair present(const ProxyFailure& failure, const TextLookup& t) {
    if (std::holds_alternative<ServiceNotRunning>(failure))
        return ErrorPair{.type = t.text(QStringLiteral("errors.singbox.serviceNotRunning"))};
    return ErrorPair{.type = t.text(QStringLiteral("errors.unexpected"))};
}

} // namespace zelno
