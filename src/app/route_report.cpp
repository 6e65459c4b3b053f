/*
 * Listens to the router's change signal and writes one flushed line per change, reading the
 * location at that moment; the connection ends with the router.
 */
#include "app/route_report.h"

#include "app/router/router.h"

#include <cstdio>

namespace zelno {

void RouteReport::watch(Router& router) {
    if (qEnvironmentVariableIsEmpty(variable))
        return;
    QObject::connect(&router, &Router::changed, &router, [&router] {
        const QString location = router.current() ? router.current()->location : QStringLiteral("error");
        std::fputs(("route: " + location + u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
    });
}

} // namespace zelno
