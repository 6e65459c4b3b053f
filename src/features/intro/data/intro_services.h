#pragma once

#include "state/providers.h"

#include <QUrl>

namespace zelno {

// Where the first-run region lookup asks for the user's country: the service answers "/geoip/" with a JSON object
// holding "country_code". A provider so tests can point it at a local server.
inline const auto geoIpServiceProvider = Provider<QUrl>(
    QStringLiteral("geoIpServiceProvider"), [](Ref&) { return QUrl(QStringLiteral("https://geoip.zelnovpn.com")); });

} // namespace zelno
