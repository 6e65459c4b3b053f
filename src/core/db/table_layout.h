#pragma once

// The shape of one table: its columns, key and constraints, the statement that creates it, and the checks a write
// must pass before any SQL is written.

#include "core/db/sql_expr.h"

#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace zelno {

struct ColumnSpec {
    QString name;
    QString sqlType;
    bool nullable = false;
    QString defaultSql;
    // A whole CHECK clause, for example CHECK ("active" IN (0, 1)).
    QString check;
    // The field name of the row type, used in validation messages.
    QString field;
    // Columns stored through a converter (enumeration names, seconds) are left to SQLite.
    bool validated = true;
    int minLength = 0;

    // "name" TYPE NULL|NOT NULL [DEFAULT x] [CHECK (...)]
    QString definition() const;
    bool requiredOnInsert() const { return validated && !nullable && defaultSql.isEmpty(); }
};

// A column of a write: a value to bind, or an expression written into the statement.
struct ColumnAssignment {
    QString column;
    std::variant<SqlValue, SqlExpr> value;

    bool operator==(const ColumnAssignment&) const = default;
};

struct ColumnFailure {
    QString field;
    QString message;

    bool operator==(const ColumnFailure&) const = default;
};

struct TableLayout {
    QString name;
    std::vector<ColumnSpec> columns;
    // Written as PRIMARY KEY ("a", "b").
    QStringList primaryKey;
    // Written as they are, after the columns (and the primary key).
    QStringList constraints;

    QString createStatement() const;
    const ColumnSpec* column(QStringView columnName) const;
    // The failed columns, in column order.
    std::vector<ColumnFailure> validate(const std::vector<ColumnAssignment>& assignments, bool isInserting) const;

    // The text of the invalid-data error for `failures` of the companion whose text form is `companionText`.
    static QString failureText(const QString& companionText, const std::vector<ColumnFailure>& failures);
};

} // namespace zelno
