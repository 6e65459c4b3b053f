/*
 * Compares, hashes and writes out one profile row. Equality and qHash read the same fields and
 * treat date-times alike, as an instant plus a UTC flag, which keeps equal rows on equal hashes.
 * toColumns encodes for the database through SqlCodec and nameOf, toJson gives numbers and plain
 * text, and textOf builds a readable line with the links masked. Each of these functions lists the
 * fields by hand, so a new field has to be added to every one of them.
 */
#include "core/db/profile_entry.h"

#include "core/db/row_text.h"
#include "core/db/sql_codec.h"

#include <QHashFunctions>

namespace zelno {
namespace {

// Comparing presence first means that past that check both sides are set or both are empty, so
// both may be dereferenced. The == of std::optional would not do: it calls QDateTime's ==, which
// ignores the UTC flag that sameDateTime also compares.
bool sameOptionalDateTime(const std::optional<QDateTime>& left, const std::optional<QDateTime>& right) {
    if (left.has_value() != right.has_value())
        return false;
    return !left || SqlCodec::sameDateTime(*left, *right);
}

// Mixes in the UTC flag to match sameDateTime: one instant held as UTC and as local time makes two
// unequal values, so they should hash apart.
size_t hashOf(const QDateTime& value) {
    return qHashMulti(0, value, value.timeSpec() == Qt::UTC);
}

// An empty optional hashes to 0 and a set one to its hash plus 1, so a value whose own hash is 0
// gives 1 and stays apart from none.
template <typename T> size_t hashOf(const std::optional<T>& value) {
    if (!value)
        return 0;
    if constexpr (std::is_same_v<T, QDateTime>)
        return hashOf(*value) + 1;
    else if constexpr (std::is_same_v<T, Millis>)
        return ::qHash(value->count()) + 1;
    else
        return ::qHash(*value) + 1;
}

// A default-built json value is null, so none becomes an explicit null. toStdString yields UTF-8,
// the encoding the json library expects.
nlohmann::ordered_json jsonText(const std::optional<QString>& value) {
    return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
}

nlohmann::ordered_json jsonNumber(const std::optional<qint64>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

} // namespace

bool ProfileEntry::operator==(const ProfileEntry& other) const {
    return id == other.id && type == other.type && active == other.active && name == other.name && url == other.url &&
           SqlCodec::sameDateTime(lastUpdate, other.lastUpdate) && updateInterval == other.updateInterval &&
           upload == other.upload && download == other.download && total == other.total &&
           sameOptionalDateTime(expire, other.expire) && webPageUrl == other.webPageUrl &&
           supportUrl == other.supportUrl && populatedHeaders == other.populatedHeaders &&
           userOverride == other.userOverride;
}

// Throws when lastUpdate is invalid, as it is in a default-built entry, because encodeDateTime
// rejects it.
std::vector<ColumnAssignment> ProfileEntry::toColumns(bool nullToAbsent) const {
    std::vector<ColumnAssignment> columns{
        {QStringLiteral("id"), SqlValue(id)},
        {QStringLiteral("type"), SqlValue(nameOf(type))},
        {QStringLiteral("active"), SqlValue(active)},
        {QStringLiteral("name"), SqlValue(name)},
    };
    // The SqlValue parameter takes optionals directly: an empty one arrives as SQL null, which is
    // then either dropped or written. Dropping it lets an update leave the stored value alone,
    // while writing it clears the column.
    const auto nullable = [&](const char* column, SqlValue value) {
        if (!(nullToAbsent && value.isNull()))
            columns.push_back({QString::fromLatin1(column), std::move(value)});
    };
    nullable("url", url);
    // Pushed directly, since last_update is not nullable and must be present whatever nullToAbsent
    // says.
    columns.push_back({QStringLiteral("last_update"), SqlValue(SqlCodec::encodeDateTime(lastUpdate))});
    nullable("update_interval", updateInterval ? SqlValue(SqlCodec::encodeDuration(*updateInterval)) : SqlValue());
    nullable("upload", upload);
    nullable("download", download);
    nullable("total", total);
    nullable("expire", expire ? SqlValue(SqlCodec::encodeDateTime(*expire)) : SqlValue());
    nullable("web_page_url", webPageUrl);
    nullable("support_url", supportUrl);
    nullable("populated_headers", populatedHeaders);
    nullable("user_override", userOverride);
    return columns;
}

nlohmann::ordered_json ProfileEntry::toJson() const {
    // The ordered type keeps keys in the order they are assigned here.
    nlohmann::ordered_json json;
    json["id"] = id.toStdString();
    json["type"] = nameOf(type).toStdString();
    json["active"] = active;
    json["name"] = name.toStdString();
    json["url"] = jsonText(url);
    // Only the instant goes out; whether the value was UTC or local cannot be told from the JSON.
    json["lastUpdate"] = lastUpdate.toMSecsSinceEpoch();
    // Uses the database encoding, so 90500 ms comes out as 90.
    json["updateInterval"] =
        updateInterval ? nlohmann::ordered_json(SqlCodec::encodeDuration(*updateInterval)) : nlohmann::ordered_json();
    json["upload"] = jsonNumber(upload);
    json["download"] = jsonNumber(download);
    json["total"] = jsonNumber(total);
    json["expire"] = expire ? nlohmann::ordered_json(expire->toMSecsSinceEpoch()) : nlohmann::ordered_json();
    json["webPageUrl"] = jsonText(webPageUrl);
    json["supportUrl"] = jsonText(supportUrl);
    json["populatedHeaders"] = jsonText(populatedHeaders);
    json["userOverride"] = jsonText(userOverride);
    return json;
}

size_t qHash(const ProfileEntry& entry, size_t seed) {
    // The seed enters only here; hashOf works unseeded. qHashMulti depends on the order of its
    // arguments, so swapping, say, upload and download normally changes the result.
    return qHashMulti(seed, entry.id, int(entry.type), entry.active, entry.name, hashOf(entry.url),
                      hashOf(entry.lastUpdate), hashOf(entry.updateInterval), hashOf(entry.upload),
                      hashOf(entry.download), hashOf(entry.total), hashOf(entry.expire), hashOf(entry.webPageUrl),
                      hashOf(entry.supportUrl), hashOf(entry.populatedHeaders), hashOf(entry.userOverride));
}

// Empty optionals print as null, and an invalid date-time prints as a phrase instead of throwing,
// so an entry that toColumns rejects can still be printed.
QString textOf(const ProfileEntry& entry) {
    using RowText::optional;
    return QStringLiteral("ProfileEntry(id: ") + entry.id + QStringLiteral(", type: ") + textOf(entry.type) +
           QStringLiteral(", active: ") + (entry.active ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", name: ") + entry.name + QStringLiteral(", url: ") + RowText::optionalLink(entry.url) +
           QStringLiteral(", lastUpdate: ") + SqlCodec::dateTimeText(entry.lastUpdate) +
           QStringLiteral(", updateInterval: ") + optional(entry.updateInterval, SqlCodec::durationText) +
           QStringLiteral(", upload: ") + optional(entry.upload, RowText::number) + QStringLiteral(", download: ") +
           optional(entry.download, RowText::number) + QStringLiteral(", total: ") +
           optional(entry.total, RowText::number) + QStringLiteral(", expire: ") +
           optional(entry.expire, SqlCodec::dateTimeText) + QStringLiteral(", webPageUrl: ") +
           RowText::optionalLink(entry.webPageUrl) + QStringLiteral(", supportUrl: ") +
           RowText::optionalLink(entry.supportUrl) + QStringLiteral(", populatedHeaders: ") +
           optional(entry.populatedHeaders, RowText::text) + QStringLiteral(", userOverride: ") +
           optional(entry.userOverride, RowText::text) + QLatin1Char(')');
}

} // namespace zelno
