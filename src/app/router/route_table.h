#pragma once

#include "features/common/model/route_id.h"

#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <map>
#include <optional>
#include <vector>

namespace zelno {

// How a page comes in over the one below it; branch roots and "/intro" use the router's default.
enum class TransitionType { slide, fade };

// "TransitionType.fade"
QString textOf(TransitionType type);

// One route of a table: a name, its path as declared (absolute for top-level routes, relative for children).
struct RouteDef {
    QString name;
    QString path;
    std::optional<TransitionType> transition;
    std::vector<RouteDef> children;
};

// One level of a matched location.
struct MatchedRoute {
    QString name;
    // The route's own full path with the parameters filled in.
    QString location;
    std::optional<TransitionType> transition;

    bool operator==(const MatchedRoute&) const = default;
};

// A location resolved against a table: the chain of routes from the top-level one down to the page shown.
struct RouteMatch {
    // The path, then "?" and the query when there is one.
    QString location;
    QString path;
    QUrlQuery query;
    RouteParameters parameters;
    std::vector<MatchedRoute> chain;
    // The shell branch that shows it; none for a route outside the shell.
    std::optional<int> branch;

    const MatchedRoute& leaf() const { return chain.back(); }
    const QString& name() const { return leaf().name; }
    QString parameter(const QString& key) const;
    bool operator==(const RouteMatch& other) const { return location == other.location && chain == other.chain; }
};

// The routes the router knows. Two layouts: the mobile one (branches home and settings; logs and about under
// settings) and the wide one (branches home, profiles when there are profiles, settings, logs, about). Names are
// resolved in the table at hand, since profileDetails, logs and about sit at other paths in each.
class RouteTable final {
public:
    static RouteTable build(bool isMobile, bool showProfiles);
    // The table used until the layout class is known: "/home" alone.
    static RouteTable loading();

    bool isLoading() const { return m_loading; }
    bool isMobile() const { return m_isMobile; }
    bool showProfiles() const { return m_showProfiles; }
    // The shell's branch names in order.
    const QStringList& branches() const { return m_branches; }
    const std::vector<RouteDef>& routes() const { return m_routes; }

    std::optional<RouteMatch> match(const QString& location) const;
    // The location of the route named `name`, or none when this table has no such route or a parameter is missing.
    std::optional<QString> locationFor(const QString& name, const RouteParameters& parameters = {},
                                       const QUrlQuery& query = {}) const;
    bool hasRoute(const QString& name) const;

    bool operator==(const RouteTable& other) const {
        return m_loading == other.m_loading && m_isMobile == other.m_isMobile && m_showProfiles == other.m_showProfiles;
    }

private:
    RouteTable() = default;

    std::vector<RouteDef> m_routes;
    QStringList m_branches;
    bool m_loading = false;
    bool m_isMobile = false;
    bool m_showProfiles = false;
};

// "RouteTable{mobile: true, profiles: false}" or "RouteTable{loading}"
QString textOf(const RouteTable& table);

// The name of the branch at `index` in the layout: mobile "home", "settings"; otherwise "home", ("profiles"),
// "settings", "logs", "about".
QString nameOfBranch(bool isMobile, bool showProfiles, int index);

// A rule's list order from its route parameter: none for "new" and for anything that is not an integer.
std::optional<int> parseOrderId(const QString& parameter);

} // namespace zelno
