#pragma once

// What every table description shares: the layout, an optional alias (such as "excluded", the row an insert
// refused), and column references for filters, orderings and expressions.

#include "core/db/sql_expr.h"
#include "core/db/table_layout.h"

namespace zelno {

class TableInfo {
public:
    const TableLayout& layout() const { return *m_layout; }
    const QString& actualTableName() const { return m_layout->name; }
    // The alias, or the table name when there is none.
    const QString& aliasedName() const { return m_alias.isEmpty() ? m_layout->name : m_alias; }
    bool isAliased() const { return !m_alias.isEmpty(); }
    // The column as an expression, qualified by the alias when there is one. Throws std::invalid_argument for a
    // name that is not a column of the table.
    SqlExpr column(QStringView name) const;

    // Same table under the same name.
    bool operator==(const TableInfo& other) const {
        return actualTableName() == other.actualTableName() && aliasedName() == other.aliasedName();
    }

protected:
    TableInfo(const TableLayout& layout, QString alias)
        : m_layout(&layout)
        , m_alias(std::move(alias)) {}

private:
    const TableLayout* m_layout;
    QString m_alias;
};

} // namespace zelno
