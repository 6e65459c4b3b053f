#pragma once

// What every table description shares: the layout it validates writes against and maps rows with.

#include "core/db/table_layout.h"

namespace zelno {

class TableInfo {
public:
    const TableLayout& layout() const { return *m_layout; }
    const QString& actualTableName() const { return m_layout->name; }

protected:
    explicit TableInfo(const TableLayout& layout)
        : m_layout(&layout) {}

private:
    const TableLayout* m_layout;
};

} // namespace zelno
