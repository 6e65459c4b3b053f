#pragma once

#include "core/db/db.h"
#include "core/db/profile_entries_companion.h"
#include "core/db/profile_entry.h"
#include "core/logger/logger.h"
#include "features/profile/model/profiles_sort.h"
#include "features/profile/model/sort_mode.h"
#include "state/stream.h"

#include <QSet>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// The rows of `profile_entries` and the rules kept over them: at most one active profile, unique names on insert,
// and the list order that puts the active profile first and usable subscriptions before used-up or expired ones.
// Each write is one transaction run wholly on the database worker, so its reads and writes are one step for every
// other statement.
class ProfileDao final {
public:
    explicit ProfileDao(std::shared_ptr<Db> db);

    // An active record first clears every active flag; a taken name gets random digits 0 to 8 appended until free.
    QCoro::Task<void> insert(ProfileEntriesCompanion record);
    // Applies `patch` to the row; an active patch first clears every active flag. A missing row is logged and left
    // alone: false then.
    QCoro::Task<bool> edit(QString id, ProfileEntriesCompanion patch);
    QCoro::Task<std::optional<ProfileEntry>> getById(QString id);
    QCoro::Task<std::optional<ProfileEntry>> getByName(QString name);
    // The first row whose link contains `url` literally (the link is bound, never a pattern).
    QCoro::Task<std::optional<ProfileEntry>> getByUrl(QString url);
    // The id of every row.
    QCoro::Task<QSet<QString>> ids();
    // With `wasActive`, the first remaining row in table order becomes active.
    QCoro::Task<void> deleteById(QString id, bool wasActive);

    // Every row: active first, then usable ones, then by `sort` in `mode`; again after every write. "Now" for the
    // expiry test is taken once, here.
    Stream<std::vector<ProfileEntry>> watchAll(ProfilesSort sort, SortMode mode);
    // The active row or none, without repeats.
    Stream<std::optional<ProfileEntry>> watchActiveProfile();
    // The number of rows, without repeats.
    Stream<qint64> watchProfilesCount();

private:
    std::shared_ptr<Db> m_db;
    const Logger m_logger = Logger::forType<ProfileDao>();
};

using ProfileDataSource = ProfileDao;

QString textOf(const std::shared_ptr<ProfileDao>& dao);

} // namespace zelno
