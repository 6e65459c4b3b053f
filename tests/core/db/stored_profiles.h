#pragma once

// Reads the stored profiles back through the database under test the way a repository does: a plain SQL constant
// run on the database's worker.

#include "core/db/db.h"
#include "core/db/profile_entries_table.h"
#include "test_support.h"

#include <vector>

namespace zelno::test {

inline std::vector<ProfileEntry> profilesIn(DbSession& session) {
    const ProfileEntriesTable table;
    std::vector<ProfileEntry> entries;
    for (const SqlRow& row :
         session.customSelect(SqlExpr::raw(QStringLiteral("SELECT * FROM profile_entries ORDER BY id"))))
        entries.push_back(table.map(row));
    return entries;
}

inline std::vector<ProfileEntry> storedProfiles(Db& db) {
    return runTask(db.run(profilesIn));
}

} // namespace zelno::test
