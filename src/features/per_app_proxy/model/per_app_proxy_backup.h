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
    // A text or file that holds no backup: no JSON, another shape, or an object none of whose keys a backup has.
    class NotABackup final : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Bounds of a backup read from outside, far above the apps of a desktop: more names, or more bytes of text (of a
    // file: twice as many, for the quoting), are refused before they can stall the window.
    static constexpr qsizetype maxNames = 10000;
    static constexpr qsizetype maxTextBytes = 1024 * 1024;

    PerAppProxyBackupMode include;
    PerAppProxyBackupMode exclude;

    bool operator==(const PerAppProxyBackup&) const = default;

    QString toJsonText() const;
    // Missing or null parts and lists read as empty, so "{}" is the empty backup. Anything that is not a backup throws
    // NotABackup: no JSON, any other kind of value, a name that is no string, and an object with members of which
    // none is a backup's (such as {"x": 1}), which would otherwise read as empty and clear every selection. A backup
    // past the bounds throws std::runtime_error.
    static PerAppProxyBackup fromJsonText(const QString& text);

    // The bytes of the backup file.
    QByteArray toFileBytes() const;
    // Throws NotABackup for bytes that are no UTF-8, no JSON string or hold no backup; std::runtime_error past the
    // bounds.
    static PerAppProxyBackup fromFileBytes(const QByteArray& bytes);
};

size_t qHash(const PerAppProxyBackupMode& mode, size_t seed = 0);
size_t qHash(const PerAppProxyBackup& backup, size_t seed = 0);
QString textOf(const PerAppProxyBackupMode& mode);
QString textOf(const PerAppProxyBackup& backup);

} // namespace zelno
