/*
 * Builds partial writes to the table and lists them as column assignments. The factories decide
 * which columns are present, and toColumns converts the values to their SQL form.
 */
#include "core/db/app_proxy_entries_companion.h"

namespace zelno {
AppProxyEntriesCompanion AppProxyEntriesCompanion::insert(AppProxyMode mode, QString pkgName,
                                                          std::optional<qint64> flags) {
    AppProxyEntriesCompanion companion;
    companion.mode = mode;
    companion.pkgName = std::move(pkgName);
    // Tests whether flags were given, not their value: an explicit 0 is written, while none leaves
    // the column to its default.
    if (flags)
        companion.flags = *flags;
    return companion;
}

AppProxyEntriesCompanion AppProxyEntriesCompanion::custom(SqlExpr flags) {
    AppProxyEntriesCompanion companion;
    // Mode and package name stay absent, so this suits an update of existing rows, not an insert.
    companion.flags = ColumnValue<qint64>::expression(std::move(flags));
    return companion;
}

std::vector<ColumnAssignment> AppProxyEntriesCompanion::toColumns() const {
    std::vector<ColumnAssignment> columns;
    // The mode is stored by its name, which AppProxyEntriesTable::map looks up again when reading,
    // so a renamed mode no longer matches stored rows.
    appendColumn(columns, "mode", mode, [](AppProxyMode value) { return SqlValue(nameOf(value)); });
    appendColumn(columns, "pkg_name", pkgName, [](const QString& value) { return SqlValue(value); });
    appendColumn(columns, "flags", flags, [](qint64 value) { return SqlValue(value); });
    return columns;
}

QString textOf(const AppProxyEntriesCompanion& companion) {
    return QStringLiteral("AppProxyEntriesCompanion(mode: ") +
           companion.mode.text([](AppProxyMode value) { return textOf(value); }) + QStringLiteral(", pkgName: ") +
           companion.pkgName.text([](const QString& value) { return value; }) + QStringLiteral(", flags: ") +
           companion.flags.text([](qint64 value) { return QString::number(value); }) +
           QStringLiteral(", rowid: Value.absent())");
}

} // namespace zelno
