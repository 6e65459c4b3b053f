#pragma once

// The per-app proxy list an entry belongs to, stored in `app_proxy_entries.mode` by name.

#include <QString>
#include <optional>

namespace zelno {

enum class AppProxyMode { include, exclude };

QString nameOf(AppProxyMode mode);
std::optional<AppProxyMode> appProxyModeByName(QStringView name);
QString textOf(AppProxyMode mode);

} // namespace zelno
