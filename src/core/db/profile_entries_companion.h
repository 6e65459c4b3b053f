#pragma once

// A write to `profile_entries`: each column absent (left out), a value, or an SQL expression.
//
//   auto record = ProfileEntriesCompanion::insert(id, ProfileType::remote, true, name, now);
//   record.url = link;                      // present
//   record.updateInterval = std::nullopt;   // present, none

#include "core/db/column_value.h"
#include "core/db/profile_type.h"
#include "core/db/table_layout.h"
#include "state/scheduler.h"

#include <QDateTime>

namespace zelno {

struct ProfileEntriesCompanion {
    ColumnValue<QString> id;
    ColumnValue<ProfileType> type;
    ColumnValue<bool> active;
    ColumnValue<QString> name;
    ColumnValue<std::optional<QString>> url;
    ColumnValue<QDateTime> lastUpdate;
    ColumnValue<std::optional<Millis>> updateInterval;
    ColumnValue<std::optional<qint64>> upload;
    ColumnValue<std::optional<qint64>> download;
    ColumnValue<std::optional<qint64>> total;
    ColumnValue<std::optional<QDateTime>> expire;
    ColumnValue<std::optional<QString>> webPageUrl;
    ColumnValue<std::optional<QString>> supportUrl;
    ColumnValue<std::optional<QString>> populatedHeaders;
    ColumnValue<std::optional<QString>> userOverride;

    // The required columns present, every other column absent.
    static ProfileEntriesCompanion insert(QString id, ProfileType type, bool active, QString name,
                                          QDateTime lastUpdate);
    ProfileEntriesCompanion copyWith(ColumnValue<QString> newName) const;

    // The present columns, values as stored. Throws DbError for a date-time that cannot be stored.
    std::vector<ColumnAssignment> toColumns() const;

    bool operator==(const ProfileEntriesCompanion&) const = default;
};

// Links print masked.
QString textOf(const ProfileEntriesCompanion& companion);

} // namespace zelno
