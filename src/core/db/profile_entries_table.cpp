/*
 * Ties the current profile layout to the two record types around it: a companion is checked
 * against the layout on its way in, and a result row becomes a ProfileEntry on its way out. The
 * column names read here must match those written by ProfileEntriesCompanion::toColumns().
 */
#include "core/db/profile_entries_table.h"

#include "core/db/db_schema.h"
#include "core/db/row_reader.h"

namespace zelno {

ProfileEntriesTable::ProfileEntriesTable()
    : TableInfo(DbSchema::profileEntries()) {}

// The companion is encoded before it is checked, so a date-time that cannot be stored throws
// DbError and is not returned as a failure.
std::vector<ColumnFailure> ProfileEntriesTable::validateIntegrity(const ProfileEntriesCompanion& companion,
                                                                  bool isInserting) const {
    return layout().validate(companion.toColumns(), isInserting);
}

// The required reads match the columns declared not nullable, and the optional reads match the
// nullable ones. Changing nullability in the schema means changing the read here too.
ProfileEntry ProfileEntriesTable::map(const SqlRow& row, const QString& tablePrefix) const {
    const RowReader read(row, tablePrefix, actualTableName());
    ProfileEntry entry;
    entry.id = read.requiredText(u"id");
    entry.type = read.requiredEnum<ProfileType>(u"type", profileTypeByName);
    entry.active = read.requiredBool(u"active");
    entry.name = read.requiredText(u"name");
    entry.url = read.optionalText(u"url");
    entry.lastUpdate = read.requiredDateTime(u"last_update");
    entry.updateInterval = read.optionalDuration(u"update_interval");
    entry.upload = read.optionalInteger(u"upload");
    entry.download = read.optionalInteger(u"download");
    entry.total = read.optionalInteger(u"total");
    entry.expire = read.optionalDateTime(u"expire");
    entry.webPageUrl = read.optionalText(u"web_page_url");
    entry.supportUrl = read.optionalText(u"support_url");
    entry.populatedHeaders = read.optionalText(u"populated_headers");
    entry.userOverride = read.optionalText(u"user_override");
    return entry;
}

} // namespace zelno
