/*
 * Builds the database errors, storing the message as UTF-8 in std::runtime_error, where
 * DbError::message() reads it back. UnusableDatabaseError copies the kind, text and code of its
 * cause, so a handler for DbError still sees the original failure.
 */
#include "core/db/db_error.h"

namespace zelno {

DbError::DbError(Kind kind, const QString& message, int sqliteCode)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_sqliteCode(sqliteCode) {}

NewerSchemaError::NewerSchemaError(QString file, int found, int known)
    : DbError(Kind::newerSchema,
              QStringLiteral("the database has schema version %1, newer than the %2 this version knows")
                  .arg(found)
                  .arg(known))
    , m_file(std::move(file))
    , m_found(found)
    , m_known(known) {}

UnusableDatabaseError::UnusableDatabaseError(QString file, Reason reason, const DbError& cause)
    : DbError(cause.kind(), cause.message(), cause.sqliteCode())
    , m_file(std::move(file))
    , m_reason(reason) {}

} // namespace zelno
