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
            args.insert(args.end(), expression.args().begin(), expression.args().end());
        }
    }
    sql += parts.join(QStringLiteral(", "));
}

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

void DbSession::customStatement(const SqlExpr& statement, const QStringList& writtenTables) {
    m_connection.execute(statement.sql(), statement.args());
    for (const auto& table : writtenTables)
        m_connection.markWritten(table);
}

QString DbSession::selectSql(const TableInfo& table, const SelectOptions& options, bool countOnly) {
    QString sql = (countOnly ? QStringLiteral("SELECT COUNT(*) FROM ") : QStringLiteral("SELECT * FROM ")) +
                  SqlExpr::quoted(table.actualTableName());
    if (table.isAliased())
        sql += QStringLiteral(" AS ") + SqlExpr::quoted(table.aliasedName());
    if (!options.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + options.where.sql();
    if (!options.orderBy.empty()) {
        QStringList terms;
        for (const auto& term : options.orderBy)
            terms << term.expression.sql() + (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    if (options.limit)
        sql += QStringLiteral(" LIMIT ?");
    if (options.offset)
        sql += options.limit ? QStringLiteral(" OFFSET ?") : QStringLiteral(" LIMIT -1 OFFSET ?");
    return sql;
}

std::vector<SqlValue> DbSession::selectArgs(const SelectOptions& options) {
    auto args = options.where.args();
    for (const auto& term : options.orderBy)
        args.insert(args.end(), term.expression.args().begin(), term.expression.args().end());
    if (options.limit)
        args.push_back(*options.limit);
    if (options.offset)
        args.push_back(*options.offset);
    return args;
}

DbError DbSession::tooManyRows() {
    return DbError(DbError::Kind::badState, QStringLiteral("Bad state: Too many elements"));
}

void DbSession::insertColumns(const TableLayout& layout, const std::vector<ColumnAssignment>& columns, bool upsert,
                              const std::vector<ColumnAssignment>& updates) {
    QString sql;
    sql.reserve(512);
    sql += QStringLiteral("INSERT INTO ");
    sql += SqlExpr::quoted(layout.name);
    std::vector<SqlValue> args;
    args.reserve(columns.size() + updates.size());
    if (columns.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QString values;
        for (const auto& column : columns) {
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
    if (upsert) {
        QStringList keys;
        for (const auto& key : layout.primaryKey)
            keys << SqlExpr::quoted(key);
        sql += QStringLiteral(" ON CONFLICT(") + keys.join(QStringLiteral(", ")) + QStringLiteral(") DO UPDATE SET ");
        appendAssignments(sql, args, updates);
    }
    executeWrite(layout.name, sql, args);
}

qint64 DbSession::updateColumns(const TableLayout& layout, const std::vector<ColumnAssignment>& columns,
                                const SqlExpr& where) {
    if (columns.empty())
        return 0;
    QString sql = QStringLiteral("UPDATE ") + SqlExpr::quoted(layout.name) + QStringLiteral(" SET ");
    std::vector<SqlValue> args;
    appendAssignments(sql, args, columns);
    appendWhere(sql, args, where);
    return executeWrite(layout.name, sql, args);
}

qint64 DbSession::deleteRows(const TableLayout& layout, const SqlExpr& where) {
    QString sql = QStringLiteral("DELETE FROM ") + SqlExpr::quoted(layout.name);
    std::vector<SqlValue> args;
    appendWhere(sql, args, where);
    return executeWrite(layout.name, sql, args);
}

qint64 DbSession::executeWrite(const QString& table, const QString& sql, const std::vector<SqlValue>& args) {
    m_connection.execute(sql, args);
    const qint64 changed = m_connection.changes();
    if (changed > 0)
        m_connection.markWritten(table);
    return changed;
}

} // namespace zelno
