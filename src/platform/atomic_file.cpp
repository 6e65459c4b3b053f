/*
 * Writes bytes to a randomly named neighbour of the target and moves it into place on commit().
 * open() is implied by write() and commit(), and each step returns false after storing its error.
 * Until a commit succeeds the destructor removes the temporary file; those left by a process that
 * ended early are found by name.
 */
#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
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
    // Makes repeated calls harmless, which write() and commit() rely on.
    if (m_file.isOpen())
        return true;
    // The name is the target's plus a random 64-bit number in lowercase hexadecimal, such as
    // "a.txt.1f3a.part". removeLeftoversOf() depends on this form.
    m_file.setFileName(m_path + u'.' + QString::number(QRandomGenerator::global()->generate64(), 16) + partSuffix);
    // Created with `m_mode` or not at all: a name already taken is never opened. Unbuffered, so a write that the
    // disk cuts short is seen at once and tried again, which gives the system's reason (a full disk).
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, m_mode))
        return fail(m_file.errorString());
    m_pending = true;
    return true;
}

bool AtomicFile::write(const QByteArray& bytes) {
    if (!open())
        return false;
    // A write may take fewer bytes than offered: if 4 of 10 go through, the next round offers the
    // other 6. Empty input writes nothing but still creates the file.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = m_file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as failure too, otherwise the loop would never end.
        if (written <= 0)
            return fail(m_file.errorString());
        done += written;
    }
    return true;
}

bool AtomicFile::commit() {
    if (!open())
        return false;
    if (!m_file.flush())
        return fail(m_file.errorString());
#ifdef Q_OS_UNIX
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(m_file.handle()) != 0)
        return fail(QStringLiteral("cannot flush to disk"));
#endif
    m_file.close();
    std::error_code error;
    // Unlike QFile::rename(), this replaces an existing target. The error code overload reports
    // failure without throwing.
    std::filesystem::rename(m_file.fileName().toStdU16String(), m_path.toStdU16String(), error);
    if (error)
        return fail(QString::fromStdString(error.message()));
    m_pending = false;
    return true;
}

bool AtomicFile::isLeftover(const QString& fileName) {
    return fileName.endsWith(partSuffix);
}

void AtomicFile::removeLeftoversOf(const QString& path) {
    const QFileInfo target(path);
    const QString prefix = target.fileName() + u'.';
    // "<name>.<hexadecimal>.part", as open() names them; matched by hand, so a start compiles no pattern.
    const auto isLeftover = [&prefix](QStringView name) {
        // The length check stops prefix and suffix from sharing a dot: "a.txt.part" has 10
        // characters against 6 + 5, so it is rejected before the slice below could get a negative
        // length.
        if (name.size() <= prefix.size() + partSuffix.size() || !name.startsWith(prefix) || !name.endsWith(partSuffix))
            return false;
        const QStringView number = name.sliced(prefix.size(), name.size() - prefix.size() - partSuffix.size());
        return std::all_of(number.begin(), number.end(),
                           [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
    };
    QDir folder = target.absoluteDir();
    // Hidden files are included because a target whose name starts with a dot has leftovers that
    // do too.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isLeftover(name))
            folder.remove(name);
    }
}

bool AtomicFile::fail(const QString& error) {
    m_error = error;
    return false;
}

} // namespace zelno
