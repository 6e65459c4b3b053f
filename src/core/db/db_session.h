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
#include "core/db/select_options.h"
#include "core/db/table_info.h"

#include <QStringList>
#include <optional>
#include <type_traits>
#include <vector>

namespace zelno {

class DbSession final {
public:
    explicit DbSession(DbConnection& connection)
        : m_connection(connection) {}

    template <typename Table>
    std::vector<typename Table::Row> select(const Table& table, const SelectOptions& options = {}) {
        std::vector<typename Table::Row> result;
        const auto rows = m_connection.query(selectSql(table, options, false), selectArgs(options));
        result.reserve(rows.size());
        for (const auto& row : rows)
            result.push_back(table.map(row));
        return result;
    }

    // The one matching row or none; several rows fail with DbError (bad state).
    template <typename Table>
    std::optional<typename Table::Row> selectSingle(const Table& table, const SelectOptions& options = {}) {
        auto rows = select(table, options);
        if (rows.size() > 1)
            throw tooManyRows();
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    }

    template <typename Table> qint64 count(const Table& table, const SqlExpr& where = {}) {
        const SelectOptions options{.where = where};
        const auto rows = m_connection.query(selectSql(table, options, true), selectArgs(options));
        return *rows.front().values().front().integer();
    }

    // With `onConflictUpdate`, a row whose primary key exists already is updated with it instead; its expressions
    // may refer to the stored row (plain columns) and to the refused one (table.createAlias("excluded")).
    template <typename Table>
    void insert(const Table& table, const typename Table::Companion& companion,
                const std::optional<typename Table::Companion>& onConflictUpdate = std::nullopt) {
        const auto columns = checkedColumns(table, companion, true);
        std::vector<ColumnAssignment> updates;
        if (onConflictUpdate)
            updates = checkedColumns(table, *onConflictUpdate, false);
        insertColumns(table.layout(), columns, onConflictUpdate.has_value(), updates);
    }

    // Updates the rows matching `where` (every row when it is empty); returns the number changed.
    template <typename Table>
    qint64 update(const Table& table, const typename Table::Companion& companion, const SqlExpr& where) {
        return updateColumns(table.layout(), checkedColumns(table, companion, false), where);
    }

    template <typename Table> qint64 deleteWhere(const Table& table, const SqlExpr& where) {
        return deleteRows(table.layout(), where);
    }

    // Any query of our own making, as rows of named values.
    std::vector<SqlRow> customSelect(const SqlExpr& query);
    // Any statement of our own making; watchers of `writtenTables` re-run after it commits.
    void customStatement(const SqlExpr& statement, const QStringList& writtenTables = {});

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

    static QString selectSql(const TableInfo& table, const SelectOptions& options, bool countOnly);
    static std::vector<SqlValue> selectArgs(const SelectOptions& options);
    static DbError tooManyRows();
    void insertColumns(const TableLayout& layout, const std::vector<ColumnAssignment>& columns, bool upsert,
                       const std::vector<ColumnAssignment>& updates);
    qint64 updateColumns(const TableLayout& layout, const std::vector<ColumnAssignment>& columns, const SqlExpr& where);
    qint64 deleteRows(const TableLayout& layout, const SqlExpr& where);
    // Runs a statement that writes `table`; watchers of the table hear of it only when a row changed.
    qint64 executeWrite(const QString& table, const QString& sql, const std::vector<SqlValue>& args);

    DbConnection& m_connection;
};

} // namespace zelno
