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
    // A text or file that holds no backup: no JSON, or not the shape every export writes.
    class NotABackup final : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // A backup text or file of more bytes than the bound of its form.
    class TooLarge final : public std::runtime_error {
    public:
        TooLarge(const char* what, qint64 bytes, qint64 maxBytes);
        qint64 bytes() const { return m_bytes; }
        qint64 maxBytes() const { return m_maxBytes; }

    private:
        qint64 m_bytes;
        qint64 m_maxBytes;
    };

    // A backup that names more apps than maxNames.
    class TooManyNames final : public std::runtime_error {
    public:
        explicit TooManyNames(qsizetype names);
        qsizetype names() const { return m_names; }

    private:
        qsizetype m_names;
    };

    // Bounds of a backup read from outside, far above the apps of a desktop: more names, or more bytes of text (of a
    // file: twice as many, for the quoting), are refused before they can stall the window.
    static constexpr qsizetype maxNames = 10000;
    static constexpr qsizetype maxTextBytes = 1024 * 1024;
    static constexpr qsizetype maxFileBytes = 2 * maxTextBytes;

    PerAppProxyBackupMode include;
    PerAppProxyBackupMode exclude;

    bool operator==(const PerAppProxyBackup&) const = default;

    QString toJsonText() const;
    // A backup is what every export writes: both parts, each with both lists of names; other members are ignored.
    // Anything else throws NotABackup, a missing or null part or list too: read as empty, "{}" would clear every
    // selection though it names none. Past the bounds: TooLarge, TooManyNames.
    static PerAppProxyBackup fromJsonText(const QString& text);

    // The bytes of the backup file.
    QByteArray toFileBytes() const;
    // Throws NotABackup for bytes that are no UTF-8, no JSON string or hold no backup; TooLarge past twice
    // maxTextBytes, the text's bound with room for its quoting; as fromJsonText for the text.
    static PerAppProxyBackup fromFileBytes(const QByteArray& bytes);
};

size_t qHash(const PerAppProxyBackupMode& mode, size_t seed = 0);
size_t qHash(const PerAppProxyBackup& backup, size_t seed = 0);
QString textOf(const PerAppProxyBackupMode& mode);
QString textOf(const PerAppProxyBackup& backup);

} // namespace zelno
