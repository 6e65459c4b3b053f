/*
 * Turns a profile write into column assignments for SQL and into a line of text for error
 * messages. toColumns() hands each field to appendColumn() with its column name and an encoder,
 * and textOf() walks the same fields with functions that print them. DbSession calls toColumns()
 * first and needs textOf() only when validation fails. A new field has to be added to both, and
 * its column to the table layout.
 */
#include "core/db/profile_entries_companion.h"

#include "core/db/row_text.h"
#include "core/db/sql_codec.h"

namespace zelno {
namespace {

// Generic, so one encoder serves text, flags, numbers and optional values; SqlValue itself must
// accept the type.
const auto plain = [](const auto& value) { return SqlValue(value); };

// No value becomes a default SqlValue and the column is still written. That differs from an absent
// column, which is left out of the statement.
SqlValue dateTime(const std::optional<QDateTime>& value) {
    return value ? SqlValue(SqlCodec::encodeDateTime(*value)) : SqlValue();
}

SqlValue duration(const std::optional<Millis>& value) {
    return value ? SqlValue(SqlCodec::encodeDuration(*value)) : SqlValue();
}

QString optionalNumber(const std::optional<qint64>& value) {
    return RowText::optional(value, RowText::number);
}
QString optionalText(const std::optional<QString>& value) {
    return RowText::optional(value, RowText::text);
}
QString optionalDateTime(const std::optional<QDateTime>& value) {
    return RowText::optional(value, SqlCodec::dateTimeText);
}

} // namespace

// The five parameters are the columns that the profile layout declares as not nullable.
ProfileEntriesCompanion ProfileEntriesCompanion::insert(QString id, ProfileType type, bool active, QString name,
                                                        QDateTime lastUpdate) {
    ProfileEntriesCompanion companion;
    companion.id = std::move(id);
    companion.type = type;
    companion.active = active;
    companion.name = std::move(name);
    companion.lastUpdate = std::move(lastUpdate);
    return companion;
}

// The argument replaces the name whatever it holds, so passing an absent value makes the name
// absent in the copy and does not keep the old one.
ProfileEntriesCompanion ProfileEntriesCompanion::copyWith(ColumnValue<QString> newName) const {
    auto copy = *this;
    copy.name = std::move(newName);
    return copy;
}

std::vector<ColumnAssignment> ProfileEntriesCompanion::toColumns() const {
    std::vector<ColumnAssignment> columns;
    appendColumn(columns, "id", id, plain);
    // Stored by name. ProfileEntriesTable::map() turns the text back through profileTypeByName, so
    // changing a name affects rows that are already stored.
    appendColumn(columns, "type", type, [](ProfileType value) { return SqlValue(nameOf(value)); });
    appendColumn(columns, "active", active, plain);
    appendColumn(columns, "name", name, plain);
    appendColumn(columns, "url", url, plain);
    // This field is not optional, so it is encoded directly, without the null case that dateTime()
    // handles.
    appendColumn(columns, "last_update", lastUpdate,
                 [](const QDateTime& value) { return SqlValue(SqlCodec::encodeDateTime(value)); });
    appendColumn(columns, "update_interval", updateInterval, duration);
    appendColumn(columns, "upload", upload, plain);
    appendColumn(columns, "download", download, plain);
    appendColumn(columns, "total", total, plain);
    appendColumn(columns, "expire", expire, dateTime);
    appendColumn(columns, "web_page_url", webPageUrl, plain);
    appendColumn(columns, "support_url", supportUrl, plain);
    appendColumn(columns, "populated_headers", populatedHeaders, plain);
    appendColumn(columns, "user_override", userOverride, plain);
    return columns;
}

QString textOf(const ProfileEntriesCompanion& companion) {
    const auto boolean = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // textOf is overloaded, so its bare name could not be passed to a template; the lambda picks
    // the overload for ProfileType.
    const auto type = [](ProfileType value) { return textOf(value); };
    // Hides the encoder of the same name above: this one produces text for reading, that one the
    // stored value.
    const auto duration = [](const std::optional<Millis>& value) {
        return RowText::optional(value, SqlCodec::durationText);
    };
    // The labels are the field names, not the column names, so last_update prints as lastUpdate.
    // The closing rowid part is fixed text, as the companion has no such field.
    return QStringLiteral("ProfileEntriesCompanion(id: ") + companion.id.text(RowText::text) +
           QStringLiteral(", type: ") + companion.type.text(type) + QStringLiteral(", active: ") +
           companion.active.text(boolean) + QStringLiteral(", name: ") + companion.name.text(RowText::text) +
           QStringLiteral(", url: ") + companion.url.text(RowText::optionalLink) + QStringLiteral(", lastUpdate: ") +
           companion.lastUpdate.text(SqlCodec::dateTimeText) + QStringLiteral(", updateInterval: ") +
           companion.updateInterval.text(duration) + QStringLiteral(", upload: ") +
           companion.upload.text(optionalNumber) + QStringLiteral(", download: ") +
           companion.download.text(optionalNumber) + QStringLiteral(", total: ") +
           companion.total.text(optionalNumber) + QStringLiteral(", expire: ") +
           companion.expire.text(optionalDateTime) + QStringLiteral(", webPageUrl: ") +
           companion.webPageUrl.text(RowText::optionalLink) + QStringLiteral(", supportUrl: ") +
           companion.supportUrl.text(RowText::optionalLink) + QStringLiteral(", populatedHeaders: ") +
           companion.populatedHeaders.text(optionalText) + QStringLiteral(", userOverride: ") +
           companion.userOverride.text(optionalText) + QStringLiteral(", rowid: Value.absent())");
}

} // namespace zelno
