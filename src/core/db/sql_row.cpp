/*
 * Looks a value up by exact column name; the first of duplicate names wins, and a missing one
 * yields a static null that outlives the row.
 */
#include "core/db/sql_row.h"

namespace zelno {

SqlRow::SqlRow(QStringList names, std::vector<SqlValue> values)
    : m_names(std::move(names))
    , m_values(std::move(values)) {}

const SqlValue& SqlRow::value(QStringView name) const {
    static const SqlValue none;
    const auto index = m_names.indexOf(name);
    if (index < 0 || std::size_t(index) >= m_values.size())
        return none;
    return m_values[std::size_t(index)];
}

} // namespace zelno
