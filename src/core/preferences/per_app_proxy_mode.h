#pragma once

#include <QString>
#include <optional>

namespace zelno {

// Whether the per-app proxy lists apply, and which one; stored by name.
enum class PerAppProxyMode { off, include, exclude };

// "off", "include" or "exclude".
QString nameOf(PerAppProxyMode mode);
std::optional<PerAppProxyMode> perAppProxyModeByName(QStringView name);
// "PerAppProxyMode.off"
QString textOf(PerAppProxyMode mode);

} // namespace zelno
