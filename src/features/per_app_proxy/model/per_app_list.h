#pragma once

// What the per-app page lists, derived from the installed applications, the selection of the list in force and the
// search text.

#include "features/per_app_proxy/model/app_package_info.h"

#include <QString>
#include <map>
#include <vector>

namespace zelno {

// Package name to flags, for the installed applications that have a row in one list.
using PerAppSelection = std::map<QString, qint64>;

// 1 chosen by the user, 2 chosen automatically only, 3 other rows (taken out), 4 no row.
int appPriority(const PerAppSelection& selection, const QString& packageName);

// A blank search text (empty or spaces) gives every application by priority, keeping the given order within one
// priority; any other text the applications whose display name contains it, ignoring case, in the given order.
std::vector<AppPackageInfo> deriveAppList(const std::vector<AppPackageInfo>& apps, const PerAppSelection& selection,
                                          const QString& searchText);

// Whether a change of the selection is a bulk change (an import, a clearing, an automatic selection) after which the
// list is sorted again; a single tick never moves rows.
bool isBulkChange(const PerAppSelection& previous, const PerAppSelection& next);

} // namespace zelno
