#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <expected>

namespace zelno {

// Replaces the file at `path` with `bytes` in one step, so a reader finds the old content or the new one and never a
// part; the file has the permissions `mode` from the moment it exists. A missing folder is created. The left says
// why it failed, never what was to be written.
std::expected<void, QString> saveFileAtomically(const QString& path, const QByteArray& bytes,
                                                QFileDevice::Permissions mode);

} // namespace zelno
