#pragma once

// One row of `profile_entries`.

#include "core/db/profile_type.h"
#include "core/db/table_layout.h"
#include "state/scheduler.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace zelno {

struct ProfileEntry {
    QString id = {};
    ProfileType type = ProfileType::remote;
    bool active = false;
    QString name = {};
    std::optional<QString> url = {};
    QDateTime lastUpdate = {};
    std::optional<Millis> updateInterval = {};
    std::optional<qint64> upload = {};
    std::optional<qint64> download = {};
    std::optional<qint64> total = {};
    std::optional<QDateTime> expire = {};
    std::optional<QString> webPageUrl = {};
    std::optional<QString> supportUrl = {};
    std::optional<QString> populatedHeaders = {};
    std::optional<QString> userOverride = {};

    // Date-times compare as instants together with their UTC flag.
    bool operator==(const ProfileEntry& other) const;

    // Every column by name, values as stored; with `nullToAbsent`, nullable columns holding none are left out.
    // Throws DbError for a date-time that cannot be stored.
    std::vector<ColumnAssignment> toColumns(bool nullToAbsent) const;
    // Date-times as milliseconds since the epoch, the update interval in whole seconds.
    nlohmann::ordered_json toJson() const;
};

size_t qHash(const ProfileEntry& entry, size_t seed = 0);
// Links print masked.
QString textOf(const ProfileEntry& entry);

} // namespace zelno
