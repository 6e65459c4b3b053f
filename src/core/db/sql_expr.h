#pragma once

// A piece of SQL written by our own code, with the values it binds. Every value is bound as a parameter, so outside
// text never becomes SQL.
//
//   SqlExpr byId = SqlExpr::raw(QStringLiteral("SELECT * FROM profile_entries WHERE id = ?"), {id});

#include "core/db/sql_value.h"

#include <QString>
#include <vector>

namespace zelno {

class SqlExpr {
public:
    // The empty expression: no condition.
    SqlExpr() = default;

    // SQL text written by our own code, with "?" for each bound value in `args`.
    static SqlExpr raw(QString sql, std::vector<SqlValue> args = {});
    // A name between double quotes, inner quotes doubled.
    static QString quoted(QStringView name);

    bool isEmpty() const { return m_sql.isEmpty(); }
    const QString& sql() const { return m_sql; }
    const std::vector<SqlValue>& args() const { return m_args; }

    bool operator==(const SqlExpr&) const = default;

private:
    SqlExpr(QString sql, std::vector<SqlValue> args)
        : m_sql(std::move(sql))
        , m_args(std::move(args)) {}

    QString m_sql;
    std::vector<SqlValue> m_args;
};

} // namespace zelno
