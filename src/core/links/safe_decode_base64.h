#pragma once

#include <QString>

namespace zelno {

// Decodes padded Base64 (standard or URL-safe alphabet, no blanks or line breaks) holding strict UTF-8; any other
// text comes back unchanged.
QString safeDecodeBase64(const QString& text);

} // namespace zelno
