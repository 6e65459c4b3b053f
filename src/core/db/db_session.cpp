/*
 * Builds INSERT and UPDATE statements and passes them with their arguments to the connection. An
 * assignment holds either a value, which becomes a "?" and one argument, or an SQL expression,
 * whose text is inserted as it is and whose own arguments are appended. Placeholders are matched
 * by position, so the SQL text and the argument list must grow in the same order. Both kinds of
 * write end in executeWrite(), which reports the table as written.
 */
#include "core/db/db_session.h"

namespace zelno {
namespace {

// `"a" = ?, "b" = expr` with the values in order.
void appendAssignments(QString& sql, std::vector<SqlValue>& args, const std::vector<ColumnAssignment>& columns) {
    QStringList parts;
    for (const auto& column : columns) {
        if (const auto* value = std::get_if<SqlValue>(&column.value)) {
            parts << SqlExpr::quoted(column.column) + QStringLiteral(" = ?");
            args.push_back(*value);
        } else {
            const auto& expression = std::get<SqlExpr>(column.value);
            parts << SqlExpr::quoted(column.column) + QStringLiteral(" = ") + expression.sql();
            // For example, a value 'x' for "name" followed by the expression upload + ? with
            // argument 5 for "total" gives "name" = ?, "total" = upload + ? and the arguments 'x',
            // 5.
            args.insert(args.end(), expression.args().begin(), expression.args().end());
        }
    }
    sql += parts.join(QStringLiteral(", "));
}

// Has to run after appendAssignments(), because the placeholders of the condition come last in the
// statement. An empty condition adds nothing, so the statement then covers the whole table.
void appendWhere(QString& sql, std::vector<SqlValue>& args, const SqlExpr& where) {
    if (where.isEmpty())
        return;
    sql += QStringLiteral(" WHERE ") + where.sql();
    args.insert(args.end(), where.args().begin(), where.args().end());
}

} // namespace

std::vector<SqlRow> DbSession::customSelect(const SqlExpr& query) {
    return m_connection.query(query.sql(), query.args());
}

// Marks each listed table whether or not a row changed, unlike executeWrite(), so the caller
// decides what counts as written.
void DbSession::customStatement(const SqlExpr& statement, const QStringList& writtenTables) {
    m_connection.execute(statement.sql(), statement.args());
    for (const auto& table : writtenTables)
        m_connection.markWritten(table);
}

void DbSession::insertColumns(const TableLayout& layout, const std::vector<ColumnAssignment>& columns) {
    QString sql;
    sql.reserve(512);
    sql += QStringLiteral("INSERT INTO ");
    sql += SqlExpr::quoted(layout.name);
    std::vector<SqlValue> args;
    args.reserve(columns.size());
    // SQL has no form with an empty column list, so a row made only of defaults needs this clause.
    if (columns.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QString values;
        for (const auto& column : columns) {
            // Comparing addresses works because the loop variable is a reference into the vector;
            // a copy would never match.
            const bool first = &column == &columns.front();
            sql += first ? QStringLiteral(" (") : QStringLiteral(", ");
            sql += SqlExpr::quoted(column.column);
            if (!first)
                values += QStringLiteral(", ");
            if (const auto* value = std::get_if<SqlValue>(&column.value)) {
                values += QLatin1Char('?');
                args.push_back(*value);
            } else {
                const auto& expression = std::get<SqlExpr>(column.value);
                values += expression.sql();
                args.insert(args.end(), expression.args().begin(), expression.args().end());
            }
        }
        sql += QStringLiteral(") VALUES (");
        sql += values;
        sql += QLatin1Char(')');
    }
    executeWrite(layout.name, sql, args);
}

qint64 DbSession::updateColumns(const TableLayout& layout, const std::vector<ColumnAssignment>& columns,
                                const SqlExpr& where) {
    // An UPDATE with nothing after SET is not valid SQL, so no statement is run.
    if (columns.empty())
        return 0;
    QString sql = QStringLiteral("UPDATE ") + SqlExpr::quoted(layout.name) + QStringLiteral(" SET ");
    std::vector<SqlValue> args;
    appendAssignments(sql, args, columns);
    appendWhere(sql, args, where);
    return executeWrite(layout.name, sql, args);
}

qint64 DbSession::executeWrite(const QString& table, const QString& sql, const std::vector<SqlValue>& args) {
    m_connection.execute(sql, args);
    // Read straight after the statement, before another one can replace the count.
    const qint64 changed = m_connection.changes();
    if (changed > 0)
        m_connection.markWritten(table);
    return changed;
}

} // namespace zelno
