#pragma once

#include <QString>

namespace zelno {

// The app's name as the window title and the intro and about pages show it; not translated.
inline const QString appTitle = QStringLiteral("Zel VPN");

} // namespace zelno
