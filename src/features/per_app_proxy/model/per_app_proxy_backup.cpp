#include "features/per_app_proxy/model/per_app_proxy_backup.h"

#include "core/utils/bounded_json.h"

#include <QHashFunctions>
#include <QStringDecoder>
#include <stdexcept>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

Json listJson(const QStringList& names) {
    Json list = Json::array();
    for (const QString& name : names)
        list.push_back(name.toStdString());
    return list;
}

Json modeJson(const PerAppProxyBackupMode& mode) {
    return Json{{"selected", listJson(mode.selected)}, {"deselected", listJson(mode.deselected)}};
}

// The member `key` of `object`, or none when it is absent or null.
const Json* presentMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

using NotABackup = PerAppProxyBackup::NotABackup;

// An object with members must hold `first` or `second`: an empty object is an empty part, another is something else.
void requireAnyOf(const Json& object, const char* first, const char* second, const std::string& what) {
    if (!object.empty() && !object.contains(first) && !object.contains(second))
        throw NotABackup(what + " has neither \"" + first + "\" nor \"" + second + "\"");
}

QStringList listFrom(const Json& part, const char* key) {
    const Json* list = presentMember(part, key);
    if (!list)
        return {};
    if (!list->is_array())
        throw NotABackup(std::string("\"") + key + "\" is not a list");
    QStringList names;
    for (const Json& name : *list) {
        if (!name.is_string())
            throw NotABackup(std::string("\"") + key + "\" holds a value that is not a name");
        names << QString::fromStdString(name.get<std::string>());
    }
    return names;
}

PerAppProxyBackupMode modeFrom(const Json& root, const char* key) {
    const Json* part = presentMember(root, key);
    if (!part)
        return {};
    if (!part->is_object())
        throw NotABackup(std::string("\"") + key + "\" is not an object");
    requireAnyOf(*part, "selected", "deselected", std::string("\"") + key + '"');
    return {listFrom(*part, "selected"), listFrom(*part, "deselected")};
}

Json parsed(const std::string& text) {
    auto json = parseBoundedJson<Json>(text);
    if (!json)
        throw NotABackup("invalid JSON: " + json.error());
    return std::move(*json);
}

QString joined(const QStringList& names) {
    return u'[' + names.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString PerAppProxyBackup::toJsonText() const {
    const Json json{{"include", modeJson(include)}, {"exclude", modeJson(exclude)}};
    return QString::fromStdString(json.dump(2));
}

PerAppProxyBackup PerAppProxyBackup::fromJsonText(const QString& text) {
    // UTF-8 takes at least a byte for each UTF-16 unit: a text past the bound in units is refused unconverted.
    if (text.size() > maxTextBytes)
        throw std::runtime_error("the backup is larger than " + std::to_string(maxTextBytes) + " bytes");
    const std::string utf8 = text.toStdString();
    if (static_cast<qsizetype>(utf8.size()) > maxTextBytes)
        throw std::runtime_error("the backup is larger than " + std::to_string(maxTextBytes) + " bytes");
    const Json root = parsed(utf8);
    if (!root.is_object())
        throw NotABackup("the backup is not an object");
    requireAnyOf(root, "include", "exclude", "the backup");
    PerAppProxyBackup backup{modeFrom(root, "include"), modeFrom(root, "exclude")};
    const qsizetype names = backup.include.selected.size() + backup.include.deselected.size() +
                            backup.exclude.selected.size() + backup.exclude.deselected.size();
    if (names > maxNames)
        throw std::runtime_error("the backup names " + std::to_string(names) + " apps, more than the " +
                                 std::to_string(maxNames) + " allowed");
    return backup;
}

QByteArray PerAppProxyBackup::toFileBytes() const {
    return QByteArray::fromStdString(Json(toJsonText().toStdString()).dump());
}

PerAppProxyBackup PerAppProxyBackup::fromFileBytes(const QByteArray& bytes) {
    if (bytes.size() > 2 * maxTextBytes)
        throw std::runtime_error("the file is larger than " + std::to_string(2 * maxTextBytes) + " bytes");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw NotABackup("the file is not valid UTF-8");
    const Json value = parsed(text.toStdString());
    if (!value.is_string())
        throw NotABackup("the file holds no backup text");
    return fromJsonText(QString::fromStdString(value.get<std::string>()));
}

size_t qHash(const PerAppProxyBackupMode& mode, size_t seed) {
    return qHashMulti(seed, mode.selected, mode.deselected);
}

size_t qHash(const PerAppProxyBackup& backup, size_t seed) {
    return qHashMulti(seed, backup.include, backup.exclude);
}

QString textOf(const PerAppProxyBackupMode& mode) {
    return QStringLiteral("PerAppProxyBackupMode(selected: ") + joined(mode.selected) +
           QStringLiteral(", deselected: ") + joined(mode.deselected) + u')';
}

QString textOf(const PerAppProxyBackup& backup) {
    return QStringLiteral("PerAppProxyBackup(include: ") + textOf(backup.include) + QStringLiteral(", exclude: ") +
           textOf(backup.exclude) + u')';
}

} // namespace zelno
