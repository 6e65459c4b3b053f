/*
 * Creates the parent folder, then writes and commits through an `AtomicFile`, stopping at the
 * first step that fails.
 */
#include "platform/save_file_atomically.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>

namespace zelno {

std::expected<void, QString> saveFileAtomically(const QString& path, const QByteArray& bytes,
                                                QFileDevice::Permissions mode) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("cannot create the folder ") + folder);
    AtomicFile file(path, mode);
    // The order of `||` matters: after a failed write the commit is not tried.
    if (!file.write(bytes) || !file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace zelno
