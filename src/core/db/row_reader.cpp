/*
 * Turns the loosely typed values of a result row into typed fields. The required readers call the
 * optional ones and add a failure for null, while the date-time and duration readers pass the raw
 * text or integer on to SqlCodec. The row is held by reference and must outlive the reader.
 */
#include "core/db/row_reader.h"

#include "core/db/sql_codec.h"

namespace zelno {

RowReader::RowReader(const SqlRow& row, const QString& prefix, const QString& tableName)
    : m_row(row)
    , m_prefix(prefix)
    , m_tableName(tableName) {}

const SqlValue& RowReader::value(QStringView column) const {
    if (m_prefix.isEmpty())
        return m_row.value(column);
    // The joined key is a temporary, but the returned reference points at the row's value or the
    // shared null, so it outlives the key.
    return m_row.value(QString(m_prefix + QLatin1Char('.') + column.toString()));
}

void RowReader::failNull(QStringView column) const {
    throw DbError(DbError::Kind::unreadableRow,
                  QStringLiteral("Unexpected null value in column \"%1\" of %2").arg(column, m_tableName));
}

void RowReader::failKind(QStringView column) const {
    throw DbError(DbError::Kind::unreadableRow,
                  QStringLiteral("Unexpected kind of value in column \"%1\" of %2").arg(column, m_tableName));
}

DbError RowReader::unknownName(const QString& name) {
    return DbError(DbError::Kind::unreadableRow,
                   QStringLiteral("Invalid argument (name): No enum value with that name: \"%1\"").arg(name));
}

std::optional<QString> RowReader::optionalText(QStringView column) const {
    // A column the row lacks also reads as null here, so it gives none, and requiredText reports
    // it as an unexpected null.
    const SqlValue& stored = value(column);
    if (stored.isNull())
        return std::nullopt;
    if (const auto* text = stored.text())
        return *text;
    failKind(column);
}

QString RowReader::requiredText(QStringView column) const {
    if (auto text = optionalText(column))
        return *text;
    failNull(column);
}

std::optional<qint64> RowReader::optionalInteger(QStringView column) const {
    const SqlValue& stored = value(column);
    if (stored.isNull())
        return std::nullopt;
    if (const auto* integer = stored.integer())
        return *integer;
    // Reals and texts are not converted: a stored "5" fails here instead of reading as 5.
    failKind(column);
}

qint64 RowReader::requiredInteger(QStringView column) const {
    if (auto integer = optionalInteger(column))
        return *integer;
    failNull(column);
}

bool RowReader::requiredBool(QStringView column) const {
    // Any integer other than 0 counts as true, not just 1.
    return requiredInteger(column) != 0;
}

std::optional<QDateTime> RowReader::optionalDateTime(QStringView column) const {
    if (auto text = optionalText(column))
        return SqlCodec::decodeDateTime(*text);
    return std::nullopt;
}

QDateTime RowReader::requiredDateTime(QStringView column) const {
    // Bad date text also ends in an unreadable-row error, thrown by the parser in SqlCodec.
    return SqlCodec::decodeDateTime(requiredText(column));
}

std::optional<Millis> RowReader::optionalDuration(QStringView column) const {
    if (auto seconds = optionalInteger(column))
        return SqlCodec::decodeDuration(*seconds);
    return std::nullopt;
}

} // namespace zelno
