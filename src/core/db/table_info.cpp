/*
 * Turns a column name into an expression, throwing for a name the layout lacks, before any SQL
 * reaches SQLite.
 */
#include "core/db/table_info.h"

#include <stdexcept>

namespace zelno {

SqlExpr TableInfo::column(QStringView name) const {
    if (!m_layout->column(name))
        throw std::invalid_argument("no column " + name.toString().toStdString() + " in " +
                                    m_layout->name.toStdString());
    return SqlExpr::column(m_alias, name);
}

} // namespace zelno
