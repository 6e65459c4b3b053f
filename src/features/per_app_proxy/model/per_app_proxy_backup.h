#pragma once

// The exchange form of the per-app lists: per list, the names the user chose and those they took out. Automatic
// choices are not part of it.
//
//   clipboard: {"include": {"selected": [...], "deselected": [...]}, "exclude": {...}}, two-space indented
//   file:      that text once more as one JSON string

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace zelno {

struct PerAppProxyBackupMode {
    QStringList selected;
    QStringList deselected;

    bool operator==(const PerAppProxyBackupMode&) const = default;
};

struct PerAppProxyBackup {
    // A text or file that holds no backup: no JSON, a part or list of the wrong type, or an object that names
    // neither part.
    class NotABackup final : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // A backup text of more bytes than maxBytes, or a file longer than any backup within it makes.
    class TooLarge final : public std::runtime_error {
    public:
        TooLarge(const char* what, qint64 bytes, qint64 allowedBytes);
        qint64 bytes() const { return m_bytes; }

    private:
        qint64 m_bytes;
    };

    // A backup that names more apps than maxNames.
    class TooManyNames final : public std::runtime_error {
    public:
        explicit TooManyNames(qsizetype names);
        qsizetype names() const { return m_names; }

    private:
        qsizetype m_names;
    };

    // Bounds of a backup read from outside, far above the apps of a desktop: more names, or more bytes of backup
    // text, whether pasted or in a file, are refused before they can stall the window.
    static constexpr qsizetype maxNames = 10000;
    static constexpr qsizetype maxBytes = 1024 * 1024;
    // The file of any backup within maxBytes: written once more as a JSON string, a byte of the text takes at most
    // three (a two-byte character escaped as \u00e9), and the quotes and a line end or two come around it.
    static constexpr qsizetype maxFileBytes = 3 * maxBytes + 1024;

    PerAppProxyBackupMode include;
    PerAppProxyBackupMode exclude;

    bool operator==(const PerAppProxyBackup&) const = default;

    QString toJsonText() const;
    // Read leniently as to absence: a missing or null part, or list, is empty. Types are strict, and an object that
    // names neither part is no backup (it would clear every selection though it names none): both throw
    // NotABackup. Past the bounds: TooLarge, TooManyNames.
    static PerAppProxyBackup fromJsonText(const QString& text);

    // The bytes of the backup file.
    QByteArray toFileBytes() const;
    // Throws NotABackup for bytes that are no UTF-8, no JSON string or hold no backup; TooLarge past maxFileBytes;
    // as fromJsonText for the text, whose bound is the one of a pasted backup.
    static PerAppProxyBackup fromFileBytes(const QByteArray& bytes);
};

size_t qHash(const PerAppProxyBackupMode& mode, size_t seed = 0);
size_t qHash(const PerAppProxyBackup& backup, size_t seed = 0);
QString textOf(const PerAppProxyBackupMode& mode);
QString textOf(const PerAppProxyBackup& backup);

} // namespace zelno
