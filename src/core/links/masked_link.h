#pragma once

#include <QString>

namespace zelno {

// A link fit for logs and error texts: its user information and its query, which often carry credentials or tokens,
// are replaced by "***". "https://u:p@host/sub?token=1#x" -> "https://***@host/sub?***#x".
QString maskedLink(const QString& link);

} // namespace zelno
