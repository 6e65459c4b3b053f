#pragma once

// A write to `app_proxy_entries`: each column absent (left out), a value, or an SQL expression.
//
//   auto clearAuto = AppProxyEntriesCompanion::custom(SqlExpr::raw(QStringLiteral("flags & ?"), {~qint64(4)}));

#include "core/db/app_proxy_mode.h"
#include "core/db/column_value.h"
#include "core/db/table_layout.h"

#include <optional>

namespace zelno {

struct AppProxyEntriesCompanion {
    ColumnValue<AppProxyMode> mode;
    ColumnValue<QString> pkgName;
    ColumnValue<qint64> flags;

    // Mode and package name present; flags present only when given (the column defaults to 0).
    static AppProxyEntriesCompanion insert(AppProxyMode mode, QString pkgName, std::optional<qint64> flags = {});
    // Only `flags`, as an expression over the stored row.
    static AppProxyEntriesCompanion custom(SqlExpr flags);

    std::vector<ColumnAssignment> toColumns() const;

    bool operator==(const AppProxyEntriesCompanion&) const = default;
};

QString textOf(const AppProxyEntriesCompanion& companion);

} // namespace zelno
