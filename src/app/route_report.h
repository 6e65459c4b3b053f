#pragma once

namespace zelno {

class Router;

// For tests of the running app only: with ZELNO_REPORT_ROUTES set, prints "route: " and each location the router
// goes to on standard output ("route: error" for the error page). Does nothing otherwise.
class RouteReport final {
public:
    static constexpr const char* variable = "ZELNO_REPORT_ROUTES";

    RouteReport() = delete;

    static void watch(Router& router);
};

} // namespace zelno
