#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace zelno {

// The user's own settings of one profile, stored as one compact JSON object.
struct UserOverride {
    int version = 1;
    // Wins over every name the content or the link suggests.
    std::optional<QString> name = std::nullopt;
    // Keeps no update interval, so only updates the user forces refresh the profile.
    bool isAutoUpdateDisable = false;
    // Hours; used only when greater than 0.
    std::optional<qint64> updateInterval = std::nullopt;
    std::optional<bool> enableWarp = std::nullopt;
    std::optional<bool> enablePsiphon = std::nullopt;
    std::optional<bool> enableFragment = std::nullopt;

    // All seven keys in order, absent values as null:
    // {"version":1,"name":"A","isAutoUpdateDisable":false,"updateInterval":null,"enableWarp":null,...}
    QString toStr() const;
    // None for no text. Reads any stored version as the current one; a number for "version" or "updateInterval" is
    // truncated. Throws for text that is no JSON object or a key holding the wrong kind of value.
    static std::optional<UserOverride> fromStr(const std::optional<QString>& text);

    friend bool operator==(const UserOverride&, const UserOverride&) = default;
};

// "UserOverride(version: 1, name: A, isAutoUpdateDisable: false, updateInterval: null, ...)"
QString textOf(const UserOverride& override);

} // namespace zelno
