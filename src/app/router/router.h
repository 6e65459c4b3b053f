#pragma once

#include "app/router/redirect.h"
#include "app/router/route_table.h"
#include "core/logger/logger.h"
#include "features/common/notifier/navigation.h"

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// The one router: resolves locations against the current route table through the global redirect, keeps the last
// location of every shell branch, shows the error page (no match) and leaves it for "home" one frame later, and lets
// routes delay leaving through exit hooks. Headless: the shell view follows `changed`.
//
//   router.goNamed(QStringLiteral("general"));          // -> /settings/general
//   router.goBranch(0, /*initialLocation=*/true);        // back to /home
//   connect(&router, &Router::changed, view, [&] { show(router.current()); });
class Router final : public QObject, public RouteNavigator {
    Q_OBJECT

public:
    static constexpr int redirectLimit = 5;

    // What the redirect reads from the rest of the app, and where it sends the add-profile request.
    struct Environment {
        std::function<bool()> introCompleted;
        std::function<std::optional<bool>()> hasAnyProfile;
        std::function<void(const QString& link)> openAddProfile;
        // A deep link that leads nowhere: dropped, or to a location without a route.
        std::function<void(const QString& link)> linkNotOpened;
    };
    // Runs before `route` is left; leaving goes on only when it yields true.
    using ExitHook = std::function<QCoro::Task<bool>(const RouteMatch& leaving, const MatchedRoute& route)>;

    Router(RouteTable table, Environment environment, QObject* parent = nullptr);

    // The start location for the platform's default route: "/" and "" start at "/home".
    static QString initialLocation(const QString& defaultRoute);

    const RouteTable& table() const { return m_table; }
    // Swaps the table and resolves the current location again against it.
    void setTable(RouteTable table);

    // The page shown; none while the error page shows.
    const std::optional<RouteMatch>& current() const { return m_current; }
    bool isErrorPage() const { return !m_current.has_value(); }
    // The index of the current branch in the table; none outside the shell and on the error page.
    std::optional<int> currentBranch() const;
    // The last location of each branch, by branch name.
    std::optional<QString> branchLocation(const QString& branch) const;
    bool isLeaving() const { return m_leaving; }

    void go(const QString& location);
    void goNamed(const QString& name, const RouteParameters& parameters = {}, const QUrlQuery& query = {});
    void goRoute(RouteId route, const RouteParameters& parameters) override;
    // Back one level in the current page chain; the settings root goes home instead.
    void pop();
    // Switches to branch `index`, at its root when `initialLocation`, else where the branch was last.
    void goBranch(int index, bool initialLocation);
    // Runs the redirect again for the current location.
    void refresh();
    // Keeps `link` until the next redirect takes it, and runs the redirect.
    void deliverDeepLink(const QString& link);
    const QString& pendingDeepLink() const { return m_pendingDeepLink; }

    void setExitHook(const QString& routeName, ExitHook hook);

signals:
    void changed();

private:
    struct Resolution {
        std::optional<RouteMatch> match;
        QString location;
    };

    Resolution resolve(QString location);
    // Tells the environment, after this frame, that `link` was not opened.
    void tellLinkNotOpened(const QString& link) const;
    void leaveTo(Resolution target);
    QCoro::Task<> runExitHooks(RouteMatch leaving, std::vector<MatchedRoute> routes, Resolution target);
    void commit(Resolution target);
    void showErrorPage(const QString& location);

    RouteTable m_table;
    Environment m_environment;
    QString m_location;
    std::optional<RouteMatch> m_current;
    std::map<QString, QString> m_branchLocations;
    std::map<QString, ExitHook> m_exitHooks;
    QString m_pendingDeepLink;
    bool m_leaving = false;
    std::optional<QString> m_queued;
    quint64 m_errorGeneration = 0;
    const Logger m_logger = Logger::forType<Router>();
};

} // namespace zelno
