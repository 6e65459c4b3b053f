#pragma once

// The description of `app_proxy_entries`: layout, validation of writes and the mapping of result rows.

#include "core/db/app_proxy_entries_companion.h"
#include "core/db/app_proxy_entry.h"
#include "core/db/sql_row.h"
#include "core/db/table_info.h"

namespace zelno {

class AppProxyEntriesTable final : public TableInfo {
public:
    using Row = AppProxyEntry;
    using Companion = AppProxyEntriesCompanion;

    AppProxyEntriesTable();

    std::vector<ColumnFailure> validateIntegrity(const AppProxyEntriesCompanion& companion, bool isInserting) const;
    // Throws DbError (unreadable row) for a column read as none or an unknown mode name.
    AppProxyEntry map(const SqlRow& row, const QString& tablePrefix = {}) const;
};

} // namespace zelno
