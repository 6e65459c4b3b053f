#pragma once

// The tables of every schema version: version 6 as a new file gets it, and the older layouts the migration steps
// create.

#include "core/db/table_layout.h"

namespace zelno::DbSchema {

inline constexpr int version = 6;

const TableLayout& profileEntries();
const TableLayout& appProxyEntries();

// The definition of a column as every schema version wrote it.
ColumnSpec column(QStringView name);
// Version 2 to 4 profile table under `tableName`.
TableLayout profileEntriesV2(const QString& tableName);
TableLayout geoAssetEntriesV3();
TableLayout appProxyEntriesV5();

} // namespace zelno::DbSchema
