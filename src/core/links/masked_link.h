#pragma once

#include <QString>

namespace zelno {

// A link fit for logs and error texts: its user information and its query, which often carry credentials or tokens,
// are replaced by "***". "https://u:p@host/sub?token=1#x" -> "https://***@host/sub?***#x".
QString maskedLink(const QString& link);
// A free text (a log line, an error) with each link in it masked as above; a link ends at white space, a quote or a
// bracket.
QString maskedLinksIn(const QString& text);

} // namespace zelno
