/*
 * Converts a complete row into column assignments, a companion, JSON, a hash and a debug text.
 * Copies with new flags leave the original untouched.
 */
#include "core/db/app_proxy_entry.h"

#include "core/db/app_proxy_entries_companion.h"

#include <QHashFunctions>

namespace zelno {

// The argument is ignored because every field always holds a value, so there is no empty column to
// leave out.
std::vector<ColumnAssignment> AppProxyEntry::toColumns(bool) const {
    return {
        {QStringLiteral("mode"), SqlValue(nameOf(mode))},
        {QStringLiteral("pkg_name"), SqlValue(pkgName)},
        {QStringLiteral("flags"), SqlValue(flags)},
    };
}

AppProxyEntriesCompanion AppProxyEntry::toCompanion() const {
    // Passing the flags makes them present even when they are 0.
    return AppProxyEntriesCompanion::insert(mode, pkgName, flags);
}

AppProxyEntry AppProxyEntry::copyWith(qint64 newFlags) const {
    auto copy = *this;
    copy.flags = newFlags;
    return copy;
}

nlohmann::ordered_json AppProxyEntry::toJson() const {
    nlohmann::ordered_json json;
    json["mode"] = nameOf(mode).toStdString();
    // The JSON key is "pkgName" while the column is "pkg_name"; ordered_json keeps the keys in the
    // order set here.
    json["pkgName"] = pkgName.toStdString();
    json["flags"] = flags;
    return json;
}

size_t qHash(const AppProxyEntry& entry, size_t seed) {
    // Equal entries must hash alike, so a field that equality ignores must not be added here.
    return qHashMulti(seed, int(entry.mode), entry.pkgName, entry.flags);
}

QString textOf(const AppProxyEntry& entry) {
    return QStringLiteral("AppProxyEntry(mode: ") + textOf(entry.mode) + QStringLiteral(", pkgName: ") + entry.pkgName +
           QStringLiteral(", flags: ") + QString::number(entry.flags) + QLatin1Char(')');
}

} // namespace zelno
