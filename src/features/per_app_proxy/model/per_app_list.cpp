/*
 * Decides the order and the content of the per-app list. Without a search text, deriveAppList
 * ranks the applications through appPriority; with one it only filters by name. isBulkChange
 * compares two selections to tell when ranking again is due.
 */
#include "features/per_app_proxy/model/per_app_list.h"

#include "features/per_app_proxy/model/pkg_flag.h"

#include <algorithm>
#include <cstdlib>

namespace zelno {

int appPriority(const PerAppSelection& selection, const QString& packageName) {
    const auto found = selection.find(packageName);
    if (found == selection.end())
        return 4;
    const qint64 flags = found->second;
    if (flags & bitOf(PkgFlag::userSelection))
        return 1;
    // An automatic row that the user has taken out fails this test and falls to 3.
    if ((flags & bitOf(PkgFlag::autoSelection)) && !(flags & bitOf(PkgFlag::forceDeselection)))
        return 2;
    return 3;
}

std::vector<AppPackageInfo> deriveAppList(const std::vector<AppPackageInfo>& apps, const PerAppSelection& selection,
                                          const QString& searchText) {
    if (searchText.trimmed().isEmpty()) {
        // Ranks pointers into apps, so sorting moves no strings; apps must stay unchanged until
        // the copies are made below.
        std::vector<std::pair<int, const AppPackageInfo*>> ranked;
        ranked.reserve(apps.size());
        for (const AppPackageInfo& app : apps)
            ranked.emplace_back(appPriority(selection, app.packageName), &app);
        std::ranges::stable_sort(ranked, {}, &std::pair<int, const AppPackageInfo*>::first);
        std::vector<AppPackageInfo> sorted;
        sorted.reserve(apps.size());
        for (const auto& [priority, app] : ranked)
            sorted.push_back(*app);
        return sorted;
    }
    std::vector<AppPackageInfo> matching;
    for (const AppPackageInfo& app : apps) {
        // Only the blank test trims the text; spaces around a search word have to match too.
        if (app.name.contains(searchText, Qt::CaseInsensitive))
            matching.push_back(app);
    }
    return matching;
}

// The sizes are made signed because an unsigned difference would wrap when the selection shrinks.
// From 2 rows to 5 is a bulk change, from 2 to 3 is not, and a change to an empty selection never
// is.
bool isBulkChange(const PerAppSelection& previous, const PerAppSelection& next) {
    return !next.empty() && std::abs(static_cast<long long>(next.size()) - static_cast<long long>(previous.size())) > 1;
}

} // namespace zelno
