/*
 * Keeps the tree of routes for one layout and translates between locations and route names in both
 * directions. Building picks the tree from two flags; matching walks a path's segments down the
 * tree and returns the chain of routes passed, top route first; the way back finds a name and
 * fills in its path pattern. Top-level routes other than the intro are also branches, numbered by
 * their position. nameOfBranch spells out that order a second time, so a change to the top-level
 * routes has to be made in both places.
 */
#include "app/router/route_table.h"

#include "features/route_rules/model/rule_enum.h"
#include "state/text_form.h"

#include <QUrl>

namespace zelno {

namespace {

RouteDef route(QString name, QString path, std::optional<TransitionType> transition = std::nullopt,
               std::vector<RouteDef> children = {}) {
    return RouteDef{std::move(name), std::move(path), transition, std::move(children)};
}

// Paths here have no leading slash, which makes them relative to the parent. Logs and about are
// children only on mobile; on desktop they are top-level routes, so each name occurs once in a
// table.
std::vector<RouteDef> settingsChildren(bool isMobile) {
    std::vector<RouteDef> children{
        route(QStringLiteral("general"), QStringLiteral("general"), TransitionType::slide),
        route(QStringLiteral("routingOptions"), QStringLiteral("routing-options"), TransitionType::slide,
              {
                  route(QStringLiteral("rule"), QStringLiteral("rule/:orderId"), TransitionType::slide,
                        {route(QStringLiteral("genericList"), QStringLiteral("generic-list/:ruleEnum"),
                               TransitionType::slide)}),
                  route(QStringLiteral("perAppProxy"), QStringLiteral("per-app-proxy"), TransitionType::slide),
              }),
        route(QStringLiteral("dnsOptions"), QStringLiteral("dns-options"), TransitionType::slide),
        route(QStringLiteral("inboundOptions"), QStringLiteral("inbound-options"), TransitionType::slide),
        route(QStringLiteral("tlsTricks"), QStringLiteral("tls-tricks"), TransitionType::slide),
        route(QStringLiteral("chainOptions"), QStringLiteral("chain-options"), TransitionType::slide),
    };
    if (isMobile) {
        children.push_back(route(QStringLiteral("logs"), QStringLiteral("logs"), TransitionType::slide));
        children.push_back(route(QStringLiteral("about"), QStringLiteral("about"), TransitionType::slide));
    }
    return children;
}

// Lies under home on mobile and under profiles on desktop; a desktop table without profiles has no
// such route.
RouteDef profileDetails() {
    return route(QStringLiteral("profileDetails"), QStringLiteral("profile-details/:id"), TransitionType::fade);
}

// Empty parts are dropped, so doubled and trailing slashes do not matter, and "/" has no segments
// and matches no route.
QStringList segmentsOf(const QString& path) {
    return path.split(u'/', Qt::SkipEmptyParts);
}

QString joinPath(const QString& parent, const QString& child) {
    // An absolute child path replaces the parent's: "/" with "/home" gives "/home", while "/home"
    // with "proxies" gives "/home/proxies".
    if (child.startsWith(u'/'))
        return child;
    return parent == QStringLiteral("/") ? u'/' + child : parent + u'/' + child;
}

// A parameter's value must make sense to its page: an unknown rule field has no page.
bool acceptsParameter(const QString& key, const QString& value) {
    if (key == QStringLiteral("ruleEnum"))
        return ruleEnumByName(value).has_value();
    // An orderId need not be a number to match: "abc" passes here, and parseOrderId then returns
    // none for it.
    return !value.isEmpty();
}

// Matches `segments` from `offset` against `def` and its children; fills `chain` and `parameters` on success.
bool matchRoute(const RouteDef& def, const QString& parentPath, const QStringList& segments, qsizetype offset,
                std::vector<MatchedRoute>& chain, RouteParameters& parameters) {
    const QStringList own = segmentsOf(def.path);
    if (offset + own.size() > segments.size())
        return false;
    RouteParameters found;
    QStringList filled;
    for (qsizetype i = 0; i < own.size(); ++i) {
        const QString& pattern = own[i];
        // Decoded only after the split, so an encoded slash stays inside its segment: "a%2Fb" is
        // one value, "a/b", and is encoded again for the location.
        const QString segment = QUrl::fromPercentEncoding(segments[offset + i].toUtf8());
        if (pattern.startsWith(u':')) {
            const QString key = pattern.mid(1);
            if (!acceptsParameter(key, segment))
                return false;
            found[key] = segment;
            filled << QString::fromUtf8(QUrl::toPercentEncoding(segment));
        } else if (pattern != segment) {
            return false;
        } else {
            filled << pattern;
        }
    }
    const QString location = joinPath(parentPath, filled.join(u'/'));
    const qsizetype next = offset + own.size();
    // Added before the children are tried, so parents come first in the chain; the pop at the end
    // takes it back when no child fits.
    chain.push_back(MatchedRoute{def.name, location, def.transition});
    // Children work on a copy that includes the values found so far, so a failed attempt leaves
    // the caller's parameters as they were.
    RouteParameters merged = parameters;
    merged.insert(found.begin(), found.end());
    if (next == segments.size()) {
        parameters = std::move(merged);
        return true;
    }
    for (const RouteDef& child : def.children) {
        if (matchRoute(child, location, segments, next, chain, merged)) {
            parameters = std::move(merged);
            return true;
        }
    }
    // Segments are left over that no child accepts: /home/unknown fails as a whole and does not
    // fall back to /home.
    chain.pop_back();
    return false;
}

// Searches depth first and returns the first route of that name. fullPath gets the joined pattern
// with its placeholders still in it, and is written only on a hit.
const RouteDef* findRoute(const std::vector<RouteDef>& routes, const QString& name, const QString& parentPath,
                          QString& fullPath) {
    for (const RouteDef& def : routes) {
        const QString path = joinPath(parentPath, def.path);
        if (def.name == name) {
            fullPath = path;
            return &def;
        }
        if (const RouteDef* found = findRoute(def.children, name, path, fullPath))
            return found;
    }
    return nullptr;
}

} // namespace

QString textOf(TransitionType type) {
    return type == TransitionType::slide ? QStringLiteral("TransitionType.slide")
                                         : QStringLiteral("TransitionType.fade");
}

QString RouteMatch::parameter(const QString& key) const {
    const auto found = parameters.find(key);
    return found == parameters.end() ? QString() : found->second;
}

RouteTable RouteTable::build(bool isMobile, bool showProfiles) {
    RouteTable table;
    table.m_isMobile = isMobile;
    // Mobile overrides the argument, so showProfiles() tells whether the route really exists.
    table.m_showProfiles = showProfiles && !isMobile;
    std::vector<RouteDef> homeChildren{
        route(QStringLiteral("proxies"), QStringLiteral("proxies"), TransitionType::fade)};
    if (isMobile)
        homeChildren.push_back(profileDetails());
    table.m_routes.push_back(route(QStringLiteral("home"), QStringLiteral("/home"), std::nullopt, homeChildren));
    if (table.m_showProfiles)
        table.m_routes.push_back(
            route(QStringLiteral("profiles"), QStringLiteral("/profiles"), std::nullopt, {profileDetails()}));
    table.m_routes.push_back(
        route(QStringLiteral("settings"), QStringLiteral("/settings"), std::nullopt, settingsChildren(isMobile)));
    if (!isMobile) {
        table.m_routes.push_back(route(QStringLiteral("logs"), QStringLiteral("/logs")));
        table.m_routes.push_back(route(QStringLiteral("about"), QStringLiteral("/about")));
    }
    // Has to run before the intro is added, which keeps the intro out of the branches. Desktop
    // with profiles gives home 0, profiles 1, settings 2, logs 3, about 4; mobile gives home 0,
    // settings 1.
    for (const RouteDef& def : table.m_routes)
        table.m_branches << def.name;
    table.m_routes.push_back(route(QStringLiteral("intro"), QStringLiteral("/intro")));
    return table;
}

// A stand-by table with home alone, so any other path finds no match until a built table takes its
// place.
RouteTable RouteTable::loading() {
    RouteTable table;
    table.m_loading = true;
    table.m_routes.push_back(route(QStringLiteral("home"), QStringLiteral("/home")));
    table.m_branches << QStringLiteral("home");
    return table;
}

std::optional<RouteMatch> RouteTable::match(const QString& location) const {
    const QUrl url(location, QUrl::TolerantMode);
    // Only locations inside the app are matched; a link with a scheme or host has to go through
    // the redirect first.
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty())
        return std::nullopt;
    const QString rawPath = url.path(QUrl::FullyEncoded);
    const QStringList segments = segmentsOf(rawPath);
    for (const RouteDef& def : m_routes) {
        std::vector<MatchedRoute> chain;
        RouteParameters parameters;
        if (!matchRoute(def, QStringLiteral("/"), segments, 0, chain, parameters))
            continue;
        RouteMatch found;
        // The path is rebuilt from the matched routes, so /home//proxies/ is reported as
        // /home/proxies; a fragment is left out.
        found.path = chain.back().location;
        found.query = QUrlQuery(url.query(QUrl::FullyEncoded));
        found.location = found.path;
        if (url.hasQuery() && !url.query().isEmpty())
            found.location += u'?' + url.query(QUrl::FullyEncoded);
        found.parameters = std::move(parameters);
        found.chain = std::move(chain);
        const qsizetype branch = m_branches.indexOf(found.chain.front().name);
        if (branch >= 0)
            found.branch = static_cast<int>(branch);
        return found;
    }
    return std::nullopt;
}

std::optional<QString> RouteTable::locationFor(const QString& name, const RouteParameters& parameters,
                                               const QUrlQuery& query) const {
    QString fullPath;
    if (!findRoute(m_routes, name, QStringLiteral("/"), fullPath))
        return std::nullopt;
    QStringList filled;
    for (const QString& segment : segmentsOf(fullPath)) {
        if (!segment.startsWith(u':')) {
            filled << segment;
            continue;
        }
        // A missing or empty value gives no location at all. On mobile, profileDetails with id "a
        // b" becomes /home/profile-details/a%20b. A ruleEnum value is not checked here, so an
        // unknown one yields a location that match refuses.
        const auto value = parameters.find(segment.mid(1));
        if (value == parameters.end() || value->second.isEmpty())
            return std::nullopt;
        filled << QString::fromUtf8(QUrl::toPercentEncoding(value->second));
    }
    QString location = u'/' + filled.join(u'/');
    if (!query.isEmpty())
        location += u'?' + query.query(QUrl::FullyEncoded);
    return location;
}

bool RouteTable::hasRoute(const QString& name) const {
    QString ignored;
    return findRoute(m_routes, name, QStringLiteral("/"), ignored) != nullptr;
}

QString textOf(const RouteTable& table) {
    if (table.isLoading())
        return QStringLiteral("RouteTable{loading}");
    return QStringLiteral("RouteTable{mobile: ") + describe(table.isMobile()) + QStringLiteral(", profiles: ") +
           describe(table.showProfiles()) + u'}';
}

QString nameOfBranch(bool isMobile, bool showProfiles, int index) {
    QStringList names{QStringLiteral("home")};
    if (!isMobile && showProfiles)
        names << QStringLiteral("profiles");
    names << QStringLiteral("settings");
    if (!isMobile)
        names << QStringLiteral("logs") << QStringLiteral("about");
    // Index 1 is profiles on a desktop that shows them and settings otherwise; an index outside
    // the list gives a null string.
    return index >= 0 && index < names.size() ? names[index] : QString();
}

std::optional<int> parseOrderId(const QString& parameter) {
    bool ok = false;
    // Text that is no number, or a number too large for int, clears ok and gives none, which keeps
    // it apart from a real 0.
    const int value = parameter.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace zelno
