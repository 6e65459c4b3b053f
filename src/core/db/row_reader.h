#pragma once

// Reads the columns of one result row into row fields, failing the read (DbError, unreadable row) on a required
// column that is none or a value of the wrong kind.

#include "core/db/db_error.h"
#include "core/db/sql_row.h"
#include "state/scheduler.h"

#include <QDateTime>
#include <optional>

namespace zelno {

class RowReader {
public:
    // With a `prefix`, each column is looked up as prefix + "." + name.
    RowReader(const SqlRow& row, const QString& prefix, const QString& tableName);

    QString requiredText(QStringView column) const;
    std::optional<QString> optionalText(QStringView column) const;
    qint64 requiredInteger(QStringView column) const;
    std::optional<qint64> optionalInteger(QStringView column) const;
    bool requiredBool(QStringView column) const;
    QDateTime requiredDateTime(QStringView column) const;
    std::optional<QDateTime> optionalDateTime(QStringView column) const;
    std::optional<Millis> optionalDuration(QStringView column) const;

    template <typename E, typename ByName> E requiredEnum(QStringView column, ByName byName) const {
        const QString name = requiredText(column);
        if (const std::optional<E> value = byName(name))
            return *value;
        throw unknownName(name);
    }

private:
    const SqlValue& value(QStringView column) const;
    [[noreturn]] void failNull(QStringView column) const;
    [[noreturn]] void failKind(QStringView column) const;
    static DbError unknownName(const QString& name);

    const SqlRow& m_row;
    QString m_prefix;
    QString m_tableName;
};

} // namespace zelno
