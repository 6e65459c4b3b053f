/*
 * Connects the table's layout with its row types: writes are checked against the layout, and
 * result rows are read by column name into entries.
 */
#include "core/db/app_proxy_entries_table.h"

#include "core/db/db_schema.h"
#include "core/db/row_reader.h"

namespace zelno {

AppProxyEntriesTable::AppProxyEntriesTable()
    : TableInfo(DbSchema::appProxyEntries()) {}

std::vector<ColumnFailure> AppProxyEntriesTable::validateIntegrity(const AppProxyEntriesCompanion& companion,
                                                                   bool isInserting) const {
    // Validates the same assignments that toColumns yields for a write, so the check and the write
    // cannot disagree about which columns are present.
    return layout().validate(companion.toColumns(), isInserting);
}

AppProxyEntry AppProxyEntriesTable::map(const SqlRow& row, const QString& tablePrefix) const {
    const RowReader read(row, tablePrefix, actualTableName());
    AppProxyEntry entry;
    entry.mode = read.requiredEnum<AppProxyMode>(u"mode", appProxyModeByName);
    entry.pkgName = read.requiredText(u"pkg_name");
    entry.flags = read.requiredInteger(u"flags");
    return entry;
}

} // namespace zelno
