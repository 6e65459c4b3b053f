#pragma once

#include "core/db/sql_expr.h"

#include <optional>
#include <vector>

namespace zelno {

// Filter, order and window of a select on one table.
struct SelectOptions {
    SqlExpr where = {};
    std::vector<OrderingTerm> orderBy = {};
    std::optional<qint64> limit = {};
    std::optional<qint64> offset = {};
};

} // namespace zelno
