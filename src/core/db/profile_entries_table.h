#pragma once

// The description of `profile_entries`: layout, validation of writes and the mapping of result rows.

#include "core/db/profile_entries_companion.h"
#include "core/db/profile_entry.h"
#include "core/db/sql_row.h"
#include "core/db/table_info.h"

namespace zelno {

class ProfileEntriesTable final : public TableInfo {
public:
    using Row = ProfileEntry;
    using Companion = ProfileEntriesCompanion;

    ProfileEntriesTable();

    // The failed columns; none means the write may go ahead.
    std::vector<ColumnFailure> validateIntegrity(const ProfileEntriesCompanion& companion, bool isInserting) const;
    // Throws DbError (unreadable row) for a required column read as none or an unknown type name.
    ProfileEntry map(const SqlRow& row, const QString& tablePrefix = {}) const;
};

} // namespace zelno
