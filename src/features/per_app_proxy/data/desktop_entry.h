#pragma once

// The launcher files of the freedesktop.org desktop entry format, read as far as the per-app list needs them.

#include "features/per_app_proxy/model/app_package_info.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelno {

// The application of one desktop entry, with its name in `language` ("pt_BR", "fa"; the entry's default name where
// it has none). None for an entry that launches no program: another type, no Exec, or Hidden (removed).
std::optional<AppPackageInfo> parseDesktopEntry(const QByteArray& content, const QString& language);

// The program an Exec line runs, without its folder; "env" and the variables set through it are skipped.
QString programOfExec(const QString& exec);

// The applications of the desktop entries below `applicationFolders`, earlier folders first: an entry of an earlier
// folder hides one with the same desktop-file id in a later folder, and of several entries of one program the first
// stays. Ordered by display name, without regard to case.
std::vector<AppPackageInfo> scanDesktopEntries(const QStringList& applicationFolders, const QString& language);

// The applications folders of the user's data folder (XDG_DATA_HOME) and of XDG_DATA_DIRS, in that order.
QStringList xdgApplicationFolders();

} // namespace zelno
