#pragma once

// One installed application as the per-app page lists it. On the desktop the package name is the program that its
// launcher runs, and the icon a name in the icon theme.

#include <QString>

namespace zelno {

struct AppPackageInfo {
    QString packageName = {};
    QString name = {};
    // Empty when the launcher names none.
    QString iconName = {};
    // Hidden from menus or a system tool (settings, system categories).
    bool system = false;

    bool operator==(const AppPackageInfo&) const = default;
};

QString textOf(const AppPackageInfo& info);

} // namespace zelno
