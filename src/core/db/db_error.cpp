#include "core/db/db_error.h"

namespace zelno {

DbError::DbError(Kind kind, const QString& message, int sqliteCode)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_sqliteCode(sqliteCode) {}

} // namespace zelno
