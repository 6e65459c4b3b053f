/*
 * Reads a whole file and decodes it strictly, so an unreadable file (no value) stays distinct from
 * a wrongly encoded one (an exception).
 */
#include "features/profile/model/profile_file.h"

#include <QFile>
#include <QStringDecoder>

namespace zelno {

std::optional<QString> readProfileFile(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Stateless also makes a sequence cut off at the file's end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ProfileFileEncodingError("the file is not UTF-8: " + path.toStdString());
    return text;
}

} // namespace zelno
