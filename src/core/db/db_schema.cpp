/*
 * Builds table layouts out of one shared list of column definitions, so a column is declared the
 * same way in whichever schema version uses it. The layout functions name their columns as
 * strings, and column() looks each one up and returns a copy that can be changed without touching
 * the list. The two current layouts are built once and returned by reference, while the older ones
 * are built again on each call. The older ones also spell their primary key as constraint text,
 * where the current ones fill the primaryKey list.
 */
#include "core/db/db_schema.h"

#include <stdexcept>

namespace zelno::DbSchema {
namespace {

ColumnSpec makeColumn(QString name, QString sqlType, QString field, bool nullable) {
    ColumnSpec spec;
    spec.name = std::move(name);
    spec.sqlType = std::move(sqlType);
    spec.field = std::move(field);
    spec.nullable = nullable;
    return spec;
}

ColumnSpec text(QString name, QString field, bool nullable) {
    return makeColumn(std::move(name), QStringLiteral("TEXT"), std::move(field), nullable);
}

ColumnSpec integer(QString name, QString field, bool nullable) {
    return makeColumn(std::move(name), QStringLiteral("INTEGER"), std::move(field), nullable);
}

TableLayout table(QString name, std::vector<ColumnSpec> columns, QStringList primaryKey, QStringList constraints) {
    TableLayout layout;
    layout.name = std::move(name);
    layout.columns = std::move(columns);
    layout.primaryKey = std::move(primaryKey);
    layout.constraints = std::move(constraints);
    return layout;
}

// Clears the validated mark. It is applied to "type", "update_interval" and "mode"; the profile
// companion holds the first two as an enum and a duration, and encodes them before they are
// stored.
ColumnSpec converted(ColumnSpec spec) {
    spec.validated = false;
    return spec;
}

// The list is built on the first call, so it does not depend on the initialisation order of other
// source files. Its order does not set the column order of a table, which follows the names given
// to columns(). Some entries, such as "test_url" and "profile_override", belong to no layout here
// but can still be found through column().
const std::vector<ColumnSpec>& allColumns() {
    static const std::vector<ColumnSpec> columns = [] {
        auto active = integer(QStringLiteral("active"), QStringLiteral("active"), false);
        // The outer parentheses belong to the raw string syntax, so the SQL text is CHECK
        // ("active" IN (0, 1)).
        active.check = QStringLiteral(R"(CHECK ("active" IN (0, 1)))");
        auto name = text(QStringLiteral("name"), QStringLiteral("name"), false);
        name.minLength = 1;
        auto providerName = text(QStringLiteral("provider_name"), QStringLiteral("providerName"), false);
        providerName.minLength = 1;
        auto flags = integer(QStringLiteral("flags"), QStringLiteral("flags"), false);
        // The default is a piece of SQL text, not a number, so a text default would need its own
        // SQL quotes.
        flags.defaultSql = QStringLiteral("0");
        return std::vector<ColumnSpec>{
            text(QStringLiteral("id"), QStringLiteral("id"), false),
            converted(text(QStringLiteral("type"), QStringLiteral("type"), false)),
            active,
            name,
            text(QStringLiteral("url"), QStringLiteral("url"), true),
            text(QStringLiteral("last_update"), QStringLiteral("lastUpdate"), false),
            converted(integer(QStringLiteral("update_interval"), QStringLiteral("updateInterval"), true)),
            integer(QStringLiteral("upload"), QStringLiteral("upload"), true),
            integer(QStringLiteral("download"), QStringLiteral("download"), true),
            integer(QStringLiteral("total"), QStringLiteral("total"), true),
            text(QStringLiteral("expire"), QStringLiteral("expire"), true),
            text(QStringLiteral("web_page_url"), QStringLiteral("webPageUrl"), true),
            text(QStringLiteral("support_url"), QStringLiteral("supportUrl"), true),
            text(QStringLiteral("test_url"), QStringLiteral("testUrl"), true),
            text(QStringLiteral("populated_headers"), QStringLiteral("populatedHeaders"), true),
            text(QStringLiteral("profile_override"), QStringLiteral("profileOverride"), true),
            text(QStringLiteral("user_override"), QStringLiteral("userOverride"), true),
            providerName,
            text(QStringLiteral("version"), QStringLiteral("version"), true),
            text(QStringLiteral("last_check"), QStringLiteral("lastCheck"), true),
            converted(text(QStringLiteral("mode"), QStringLiteral("mode"), false)),
            text(QStringLiteral("pkg_name"), QStringLiteral("pkgName"), false),
            flags,
        };
    }();
    return columns;
}

// Keeps the order of the names, which becomes the column order of the layout. A misspelt name
// still compiles and throws from column() when the layout is first built.
std::vector<ColumnSpec> columns(std::initializer_list<const char*> names) {
    std::vector<ColumnSpec> result;
    for (const char* name : names)
        result.push_back(column(QString::fromLatin1(name)));
    return result;
}

// Shared by the version 2 table and the current one. A column added here would also appear in the
// old layout that migration steps create, so later columns are appended in profileEntries()
// instead.
std::vector<ColumnSpec> profileColumnsV2() {
    return columns({"id", "type", "active", "name", "url", "last_update", "update_interval", "upload", "download",
                    "total", "expire", "web_page_url", "support_url"});
}

} // namespace

// Scans the list from the start and returns a copy. An unknown name throws instead of yielding an
// empty spec.
ColumnSpec column(QStringView name) {
    for (const auto& spec : allColumns()) {
        if (spec.name == name)
            return spec;
    }
    throw std::invalid_argument("unknown column " + name.toString().toStdString());
}

const TableLayout& profileEntries() {
    static const TableLayout layout = [] {
        auto result = table(QStringLiteral("profile_entries"), profileColumnsV2(), {QStringLiteral("id")}, {});
        result.columns.push_back(column(u"populated_headers"));
        result.columns.push_back(column(u"user_override"));
        return result;
    }();
    return layout;
}

const TableLayout& appProxyEntries() {
    static const TableLayout layout = table(QStringLiteral("app_proxy_entries"), columns({"mode", "pkg_name", "flags"}),
                                            {QStringLiteral("mode"), QStringLiteral("pkg_name")}, {});
    return layout;
}

// The table name is a parameter so that the same columns can be laid out under a second name.
TableLayout profileEntriesV2(const QString& tableName) {
    return table(tableName, profileColumnsV2(), {}, {QStringLiteral("PRIMARY KEY(id)")});
}

// Two rows may share a name as long as their provider_name differs.
TableLayout geoAssetEntriesV3() {
    return table(QStringLiteral("geo_asset_entries"),
                 columns({"id", "type", "active", "name", "provider_name", "version", "last_check"}), {},
                 {QStringLiteral("PRIMARY KEY(id)"), QStringLiteral("UNIQUE(name, provider_name)")});
}

// Has the same columns and key as appProxyEntries(), with the key written as constraint text. The
// key is the pair, so one pkg_name can appear once under each mode.
TableLayout appProxyEntriesV5() {
    return table(QStringLiteral("app_proxy_entries"), columns({"mode", "pkg_name", "flags"}), {},
                 {QStringLiteral("PRIMARY KEY(mode, pkg_name)")});
}

} // namespace zelno::DbSchema
