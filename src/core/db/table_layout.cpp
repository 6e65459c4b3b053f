/*
 * Writes a table's CREATE statement from its column specs and checks planned writes against the
 * same specs. validate gathers every failed column instead of stopping at the first, and
 * failureText turns that list into one message.
 */
#include "core/db/table_layout.h"

#include <algorithm>

namespace zelno {

// Only the name is quoted. The type, default and check go in as SQL text, giving for example
// "active" INTEGER NOT NULL CHECK ("active" IN (0, 1)).
QString ColumnSpec::definition() const {
    QString text = SqlExpr::quoted(name) + QLatin1Char(' ') + sqlType +
                   (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (!defaultSql.isEmpty())
        text += QStringLiteral(" DEFAULT ") + defaultSql;
    if (!check.isEmpty())
        text += QLatin1Char(' ') + check;
    return text;
}

QString TableLayout::createStatement() const {
    QStringList parts;
    for (const auto& spec : columns)
        parts << spec.definition();
    if (!primaryKey.isEmpty()) {
        QStringList keys;
        for (const auto& key : primaryKey)
            keys << SqlExpr::quoted(key);
        parts << QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // SQLite wants table constraints after all column definitions, so these come last.
    parts << constraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + SqlExpr::quoted(name) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// Gives null for an unknown name. The pointer refers into `columns` and dangles once that vector
// is changed.
const ColumnSpec* TableLayout::column(QStringView columnName) const {
    const auto found =
        std::find_if(columns.begin(), columns.end(), [&](const ColumnSpec& spec) { return spec.name == columnName; });
    return found == columns.end() ? nullptr : &*found;
}

std::vector<ColumnFailure> TableLayout::validate(const std::vector<ColumnAssignment>& assignments,
                                                 bool isInserting) const {
    std::vector<ColumnFailure> failures;
    for (const auto& spec : columns) {
        if (!spec.validated)
            continue;
        // If a column is assigned twice, only the first assignment is checked.
        const auto assignment = std::find_if(assignments.begin(), assignments.end(),
                                             [&](const ColumnAssignment& item) { return item.column == spec.name; });
        if (assignment == assignments.end()) {
            // A column missing from an update just keeps its stored value, so absence matters only
            // on insert.
            if (isInserting && spec.requiredOnInsert())
                failures.push_back({spec.field, QStringLiteral("This value was required, but isn't present")});
            continue;
        }
        const auto* value = std::get_if<SqlValue>(&assignment->value);
        // An expression has no value until SQLite evaluates it, so there is nothing to check yet.
        if (!value)
            continue;
        // Null in a nullable column passes both checks, as it has no text to measure. With a
        // minLength of 1, an empty text has size 0 and fails.
        if (value->isNull() && !spec.nullable) {
            failures.push_back({spec.field, QStringLiteral("This column is not nullable and doesn't have a default "
                                                           "value. Null fields thus can't be inserted.")});
        } else if (const auto* text = value->text(); text && text->size() < spec.minLength) {
            failures.push_back(
                {spec.field, QStringLiteral("Must at least be %1 characters long.").arg(spec.minLength)});
        }
    }
    return failures;
}

// Each failure gets its own bulleted line, named by the row field and not by the SQL column.
QString TableLayout::failureText(const QString& companionText, const std::vector<ColumnFailure>& failures) {
    QString text = QStringLiteral("Sorry, ") + companionText + QStringLiteral(" cannot be used for that because: \n");
    for (const auto& failure : failures)
        text += QStringLiteral("• ") + failure.field + QStringLiteral(": ") + failure.message + QLatin1Char('\n');
    return text;
}

} // namespace zelno
