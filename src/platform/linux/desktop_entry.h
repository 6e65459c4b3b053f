#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace zelno {

// The "[Desktop Entry]" group of a freedesktop .desktop file: keys and their values as written in the file.
class DesktopEntry final {
public:
    // Quotes one argument for an Exec key: always in double quotes, with the characters that the quoting rules and
    // the string escapes give a meaning escaped, so a path with blanks or quotes stays one argument.
    static QString quoteExecArgument(const QString& argument);
    // Reads the group's keys; other groups, comments and malformed lines are skipped.
    static DesktopEntry parse(const QByteArray& bytes);
    // rw-r--r--: the desktop reads the entries it launches from.
    static constexpr QFileDevice::Permissions fileMode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

    void set(const QString& key, const QString& value);
    std::optional<QString> value(const QString& key) const;
    QByteArray toBytes() const;

private:
    std::vector<std::pair<QString, QString>> m_values;
};

} // namespace zelno
