#pragma once

// One row of `app_proxy_entries`: the selection flags of one application in one per-app list.

#include "core/db/app_proxy_mode.h"
#include "core/db/table_layout.h"

#include <nlohmann/json.hpp>

namespace zelno {

struct AppProxyEntriesCompanion;

struct AppProxyEntry {
    AppProxyMode mode = AppProxyMode::include;
    QString pkgName;
    qint64 flags = 0;

    bool operator==(const AppProxyEntry&) const = default;

    // All three columns; nothing here is nullable, so `nullToAbsent` changes nothing.
    std::vector<ColumnAssignment> toColumns(bool nullToAbsent) const;
    AppProxyEntriesCompanion toCompanion() const;
    AppProxyEntry copyWith(qint64 newFlags) const;
    nlohmann::ordered_json toJson() const;
};

size_t qHash(const AppProxyEntry& entry, size_t seed = 0);
QString textOf(const AppProxyEntry& entry);

} // namespace zelno
