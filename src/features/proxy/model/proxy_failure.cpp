#include "features/proxy/model/proxy_failure.h"

namespace zelno {

QString textOf(const ServiceNotRunning&) {
    return QStringLiteral("ProxyFailure.serviceNotRunning()");
}

QString textOf(const ProxyFailure& failure) {
    return std::visit([](const auto& active) { return textOf(active); }, failure);
}

ErrorPair present(const ProxyFailure&, const TextLookup& t) {
    return ErrorPair{.type = t.text(QStringLiteral("errors.singbox.serviceNotRunning"))};
}

} // namespace zelno
