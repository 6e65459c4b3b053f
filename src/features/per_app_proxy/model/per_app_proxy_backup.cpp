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

using NotABackup = PerAppProxyBackup::NotABackup;

// The member `key` of `object`, which every export writes; absent or null, the object holds no backup.
const Json& requiredMember(const Json& object, const char* key, const std::string& owner) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        throw NotABackup(owner + " has no \"" + key + '"');
    return *found;
}

QStringList listFrom(const Json& part, const char* partKey, const char* key) {
    const Json& list = requiredMember(part, key, std::string("\"") + partKey + '"');
    if (!list.is_array())
        throw NotABackup(std::string("\"") + key + "\" is not a list");
    QStringList names;
    for (const Json& name : list) {
        if (!name.is_string())
            throw NotABackup(std::string("\"") + key + "\" holds a value that is not a name");
        names << QString::fromStdString(name.get<std::string>());
    }
    return names;
}

PerAppProxyBackupMode modeFrom(const Json& root, const char* key) {
    const Json& part = requiredMember(root, key, "the backup");
    if (!part.is_object())
        throw NotABackup(std::string("\"") + key + "\" is not an object");
    return {listFrom(part, key, "selected"), listFrom(part, key, "deselected")};
}

// The length of `text` in UTF-8, without converting it: a text far past the bound is refused uncopied.
qint64 utf8Length(QStringView text) {
    qint64 bytes = 0;
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        // A surrogate is half of a four-byte character.
        bytes += code < 0x80 ? 1 : code < 0x800 || unit.isSurrogate() ? 2 : 3;
    }
    return bytes;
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
    if (const qint64 bytes = utf8Length(text); bytes > maxTextBytes)
        throw TooLarge("the backup", bytes, maxTextBytes);
    const Json root = parsed(text.toStdString());
    if (!root.is_object())
        throw NotABackup("the backup is not an object");
    PerAppProxyBackup backup{modeFrom(root, "include"), modeFrom(root, "exclude")};
    const qsizetype names = backup.include.selected.size() + backup.include.deselected.size() +
                            backup.exclude.selected.size() + backup.exclude.deselected.size();
    if (names > maxNames)
        throw TooManyNames(names);
    return backup;
}

QByteArray PerAppProxyBackup::toFileBytes() const {
    return QByteArray::fromStdString(Json(toJsonText().toStdString()).dump());
}

PerAppProxyBackup PerAppProxyBackup::fromFileBytes(const QByteArray& bytes) {
    if (bytes.size() > maxFileBytes)
        throw TooLarge("the file", bytes.size(), maxFileBytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw NotABackup("the file is not valid UTF-8");
    const Json value = parsed(text.toStdString());
    if (!value.is_string())
        throw NotABackup("the file holds no backup text");
    return fromJsonText(QString::fromStdString(value.get<std::string>()));
}

PerAppProxyBackup::TooLarge::TooLarge(const char* what, qint64 bytes, qint64 maxBytes)
    : std::runtime_error(std::string(what) + " is " + std::to_string(bytes) + " bytes, larger than " +
                         std::to_string(maxBytes) + " bytes")
    , m_bytes(bytes)
    , m_maxBytes(maxBytes) {}

PerAppProxyBackup::TooManyNames::TooManyNames(qsizetype names)
    : std::runtime_error("the backup names " + std::to_string(names) + " apps, more than the " +
                         std::to_string(maxNames) + " allowed")
    , m_names(names) {}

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
