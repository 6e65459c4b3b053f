#pragma once

// The statements of the database, run synchronously on its worker. Transaction bodies receive a session; outside
// them, Db wraps each call in a task. Each insert and update validates its companion before any SQL is written.
//
//   db.transaction([id](DbSession& session) {
//       ProfileEntriesTable profiles;
//       ProfileEntriesCompanion inactive;
//       inactive.active = false;
//       session.update(profiles, inactive, {});
//       ...
//   });

#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/db/sql_expr.h"
#include "core/db/table_info.h"

#include <QStringList>
#include <type_traits>
#include <vector>

namespace zelno {

class DbSession final {
public:
    explicit DbSession(DbConnection& connection)
        : m_connection(connection) {}

    template <typename Table> void insert(const Table& table, const typename Table::Companion& companion) {
        insertColumns(table.layout(), checkedColumns(table, companion, true));
    }

    // Updates the rows matching `where` (every row when it is empty); returns the number changed.
    template <typename Table>
    qint64 update(const Table& table, const typename Table::Companion& companion, const SqlExpr& where) {
        return updateColumns(table.layout(), checkedColumns(table, companion, false), where);
    }

    // Any query of our own making, as rows of named values.
    std::vector<SqlRow> customSelect(const SqlExpr& query);
    // Any statement of our own making; watchers of `writtenTables` re-run after it commits.
    void customStatement(const SqlExpr& statement, const QStringList& writtenTables = {});
    // Where a damaged file was moved when the database opened; empty when it was sound.
    QString setAsideFile() const { return m_connection.setAsideFile(); }

    // Runs `body` in a transaction: committed when it returns, rolled back when it throws (the error goes on to
    // the caller). Inside another transaction it simply joins it.
    template <typename F> auto transaction(F&& body) -> std::invoke_result_t<F, DbSession&> {
        if (m_connection.inTransaction())
            return body(*this);
        m_connection.beginTransaction();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, DbSession&>>) {
                body(*this);
                m_connection.commitTransaction();
            } else {
                auto result = body(*this);
                m_connection.commitTransaction();
                return result;
            }
        } catch (...) {
            m_connection.rollbackTransaction();
            throw;
        }
    }

private:
    // The companion's columns once they pass validation (the same check as Table::validateIntegrity).
    template <typename Table>
    std::vector<ColumnAssignment> checkedColumns(const Table& table, const typename Table::Companion& companion,
                                                 bool inserting) {
        auto columns = companion.toColumns();
        const auto failures = table.layout().validate(columns, inserting);
        if (!failures.empty())
            throw DbError(DbError::Kind::invalidData, TableLayout::failureText(textOf(companion), failures));
        return columns;
    }

    void insertColumns(const TableLayout& layout, const std::vector<ColumnAssignment>& columns);
    qint64 updateColumns(const TableLayout& layout, const std::vector<ColumnAssignment>& columns, const SqlExpr& where);
    // Runs a statement that writes `table`; watchers of the table hear of it only when a row changed.
    qint64 executeWrite(const QString& table, const QString& sql, const std::vector<SqlValue>& args);

    DbConnection& m_connection;
};

} // namespace zelno
