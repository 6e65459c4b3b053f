#pragma once

#include "state/providers.h"

#include <QUrl>

namespace zelno {

// The service's own web site: the terms the intro page links to, and the update manifest under it. A provider so
// tests can point it at a local server.
inline const auto serviceSiteProvider = Provider<QUrl>(
    QStringLiteral("serviceSiteProvider"), [](Ref&) { return QUrl(QStringLiteral("https://zelnovpn.com")); });

} // namespace zelno
