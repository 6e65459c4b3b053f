/*
 * Writes a file through a randomly named sibling that commit renames over the target, so the
 * target path holds either the old content or the complete new one. write and commit open the part
 * file on demand, and the destructor deletes one that was not renamed. Failures pass through fail,
 * which keeps the message and returns false.
 */
#include "core/utils/atomic_file.h"

#include <QRandomGenerator>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace zelno {

namespace {

const QString partSuffix = QStringLiteral(".part");

} // namespace

AtomicFile::AtomicFile(QString path, QFileDevice::Permissions mode)
    : m_path(std::move(path))
    , m_mode(mode) {}

AtomicFile::~AtomicFile() {
    if (m_pending) {
        m_file.close();
        m_file.remove();
    }
}

bool AtomicFile::open() {
    if (m_file.isOpen())
        return true;
    m_file.setFileName(m_path + u'.' + QString::number(QRandomGenerator::global()->generate64(), 16) + partSuffix);
    // Created with `m_mode` or not at all: a name already taken is never opened.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, m_mode))
        return fail(m_file.errorString());
    m_pending = true;
    return true;
}

bool AtomicFile::write(const QByteArray& bytes) {
    if (!open())
        return false;
    if (m_file.write(bytes) != bytes.size())
        return fail(m_file.errorString());
    return true;
}

bool AtomicFile::commit() {
    // With no write before it, this still creates a part file, so the target ends up empty.
    if (!open())
        return false;
    if (!m_file.flush())
        return fail(m_file.errorString());
#ifdef Q_OS_UNIX
    // flush only hands the buffered bytes to the system; without fsync, a crash after the rename
    // could leave the target incomplete.
    if (::fsync(m_file.handle()) != 0)
        return fail(QStringLiteral("cannot flush to disk"));
#endif
    m_file.close();
    std::error_code error;
    std::filesystem::rename(m_file.fileName().toStdU16String(), m_path.toStdU16String(), error);
    if (error)
        return fail(QString::fromStdString(error.message()));
    m_pending = false;
    return true;
}

bool AtomicFile::isLeftover(const QString& fileName) {
    return fileName.endsWith(partSuffix);
}

bool AtomicFile::fail(const QString& error) {
    m_error = error;
    return false;
}

} // namespace zelno
