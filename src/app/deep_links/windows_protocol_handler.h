#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zelno {

// The registration of one URL scheme for the current user on Windows: three REG_SZ values under HKEY_CURRENT_USER,
// so that opening a link of the scheme starts the executable with the link as its argument.
class WindowsProtocolHandler final {
public:
    struct StringValue {
        QString subKey;
        QString valueName;
        QString data;
        // Bytes handed to the registry: UTF-16 units with the terminator, two bytes each.
        int byteLength() const { return int(data.size() + 1) * 2; }
        bool operator==(const StringValue&) const = default;
    };

    WindowsProtocolHandler() = delete;

    // The arguments registered after the executable; "%s" stands for the link.
    static QStringList arguments() { return {QStringLiteral("%s")}; }
    // "URL:" and the scheme with its first character in upper case.
    static QString displayName(const QString& scheme);
    // The executable's path in double quotes, so a path with blanks stays one program, and the quoted arguments.
    static QString command(const QString& executablePath);
    // The three values in the order they are written.
    static std::vector<StringValue> values(const QString& scheme, const QString& executablePath);
    // Writes them; a failed write is skipped and the next one attempted.
    static void registerScheme(const QString& scheme, const QString& executablePath);
};

} // namespace zelno
