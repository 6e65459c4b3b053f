/*
 * Writes bytes to a temporary file that replaces the target only at commit(), so a failed write
 * leaves the earlier content in place.
 */
#include "core/utils/save_file_atomically.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace zelno {

std::expected<void, QString> saveFileAtomically(const QString& path, const QByteArray& bytes,
                                                QFileDevice::Permissions mode) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("cannot create the folder ") + folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    // Set before the first byte is written, not after the content is there.
    file.setPermissions(mode);
    if (file.write(bytes) != bytes.size()) {
        // Taken first because cancelWriting() sets an error text of its own.
        const QString error = file.errorString();
        file.cancelWriting();
        return std::unexpected(error);
    }
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace zelno
