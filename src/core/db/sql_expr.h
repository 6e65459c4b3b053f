#pragma once

// A piece of SQL with the values it binds. Names come from the table descriptions and every value is bound as a
// parameter, so outside text never becomes SQL.
//
//   auto mode = AppProxyEntriesTable().column("mode");
//   auto flags = AppProxyEntriesTable().column("flags");
//   SqlExpr where = mode.equals(nameOf(AppProxyMode::include)).andAlso(flags.bitAnd(4).equals(4));

#include "core/db/sql_value.h"

#include <QString>
#include <vector>

namespace zelno {

struct OrderingTerm;

class SqlExpr {
public:
    // The empty expression: no condition.
    SqlExpr() = default;

    // SQL text written by our own code, with "?" for each bound value in `args`.
    static SqlExpr raw(QString sql, std::vector<SqlValue> args = {});
    static SqlExpr value(SqlValue value);
    // "table"."name", or "name" alone when `table` is empty.
    static SqlExpr column(QStringView table, QStringView name);
    // A name between double quotes, inner quotes doubled.
    static QString quoted(QStringView name);

    bool isEmpty() const { return m_sql.isEmpty(); }
    const QString& sql() const { return m_sql; }
    const std::vector<SqlValue>& args() const { return m_args; }

    SqlExpr equals(const SqlExpr& other) const { return binary(QStringLiteral(" = "), other); }
    SqlExpr equals(const SqlValue& other) const { return equals(value(other)); }
    SqlExpr lessThan(const SqlExpr& other) const { return binary(QStringLiteral(" < "), other); }
    SqlExpr lessThan(const SqlValue& other) const { return lessThan(value(other)); }
    SqlExpr atMost(const SqlExpr& other) const { return binary(QStringLiteral(" <= "), other); }
    SqlExpr atMost(const SqlValue& other) const { return atMost(value(other)); }
    SqlExpr isNull() const { return suffixed(QStringLiteral(" IS NULL")); }
    SqlExpr isNotNull() const { return suffixed(QStringLiteral(" IS NOT NULL")); }
    SqlExpr like(const SqlValue& pattern) const { return binary(QStringLiteral(" LIKE "), value(pattern)); }
    SqlExpr isIn(const std::vector<SqlValue>& values) const;
    SqlExpr bitAnd(const SqlExpr& other) const { return binary(QStringLiteral(" & "), other); }
    SqlExpr bitAnd(const SqlValue& other) const { return bitAnd(value(other)); }
    SqlExpr bitOr(const SqlExpr& other) const { return binary(QStringLiteral(" | "), other); }
    SqlExpr bitOr(const SqlValue& other) const { return bitOr(value(other)); }
    // Logical AND / OR; an empty side leaves the other unchanged.
    SqlExpr andAlso(const SqlExpr& other) const;
    SqlExpr orElse(const SqlExpr& other) const;
    SqlExpr negated() const;

    OrderingTerm ascending() const;
    OrderingTerm descending() const;

    bool operator==(const SqlExpr&) const = default;

private:
    SqlExpr(QString sql, std::vector<SqlValue> args)
        : m_sql(std::move(sql))
        , m_args(std::move(args)) {}
    SqlExpr binary(const QString& op, const SqlExpr& other) const;
    SqlExpr suffixed(const QString& suffix) const;

    QString m_sql;
    std::vector<SqlValue> m_args;
};

struct OrderingTerm {
    SqlExpr expression;
    bool descending = false;
};

} // namespace zelno
