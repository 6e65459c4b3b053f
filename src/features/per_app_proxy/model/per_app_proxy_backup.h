#pragma once

// The exchange form of the per-app lists: per list, the names the user chose and those they took out. Automatic
// choices are not part of it.
//
//   clipboard: {"include": {"selected": [...], "deselected": [...]}, "exclude": {...}}, two-space indented
//   file:      that text once more as one JSON string

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelno {

struct PerAppProxyBackupMode {
    QStringList selected;
    QStringList deselected;

    bool operator==(const PerAppProxyBackupMode&) const = default;
};

struct PerAppProxyBackup {
    // Bounds of a backup read from outside, far above the apps of a desktop: more names, or more bytes of text (of a
    // file: twice as many, for the quoting), are refused before they can stall the window.
    static constexpr qsizetype maxNames = 10000;
    static constexpr qsizetype maxTextBytes = 1024 * 1024;

    PerAppProxyBackupMode include;
    PerAppProxyBackupMode exclude;

    bool operator==(const PerAppProxyBackup&) const = default;

    QString toJsonText() const;
    // Missing or null parts and lists read as empty; any other kind of value, a name that is no string, or a backup
    // past the bounds throws std::runtime_error.
    static PerAppProxyBackup fromJsonText(const QString& text);

    // The bytes of the backup file.
    QByteArray toFileBytes() const;
    // Throws std::runtime_error for bytes that are no UTF-8, no JSON string or hold no backup.
    static PerAppProxyBackup fromFileBytes(const QByteArray& bytes);
};

size_t qHash(const PerAppProxyBackupMode& mode, size_t seed = 0);
size_t qHash(const PerAppProxyBackup& backup, size_t seed = 0);
QString textOf(const PerAppProxyBackupMode& mode);
QString textOf(const PerAppProxyBackup& backup);

} // namespace zelno
