#pragma once

// One result row: the statement's column names with the values read, looked up by name.

#include "core/db/sql_value.h"

#include <QStringList>
#include <vector>

namespace zelno {

class SqlRow {
public:
    SqlRow() = default;
    // `names` is shared by every row of one result, so keeping it per row costs a reference count.
    SqlRow(QStringList names, std::vector<SqlValue> values);

    const QStringList& names() const { return m_names; }
    const std::vector<SqlValue>& values() const { return m_values; }
    // The value under `name`; null when the row has no such column.
    const SqlValue& value(QStringView name) const;

    bool operator==(const SqlRow&) const = default;

private:
    QStringList m_names;
    std::vector<SqlValue> m_values;
};

} // namespace zelno
