/*
 * Turns the user's choices in both per-app lists into JSON text and back, and wraps that text once
 * more for files. Writing goes through modeJson and listJson to toJsonText, which toFileBytes
 * builds on. Reading runs the other way: fromFileBytes unwraps the text and hands it to
 * fromJsonText, which checks size, syntax, shape and number of names in that order. A failed check
 * throws, so the caller gets a whole backup or none.
 */
#include "features/per_app_proxy/model/per_app_proxy_backup.h"

#include "core/utils/bounded_json.h"

#include <QHashFunctions>
#include <QStringDecoder>
#include <optional>
#include <stdexcept>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

Json listJson(const QStringList& names) {
    // Starts as an array so that an empty list is written as [] and not as null, the value of a
    // default Json.
    Json list = Json::array();
    for (const QString& name : names)
        list.push_back(name.toStdString());
    return list;
}

Json modeJson(const PerAppProxyBackupMode& mode) {
    return Json{{"selected", listJson(mode.selected)}, {"deselected", listJson(mode.deselected)}};
}

using NotABackup = PerAppProxyBackup::NotABackup;

// The member `key` of `object`; none when it is missing or null, which a backup reads as empty.
const Json* presentMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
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

// The part `key` of the backup; none when the backup does not name it.
std::optional<PerAppProxyBackupMode> modeFrom(const Json& root, const char* key) {
    const Json* part = presentMember(root, key);
    // None is kept apart from an empty part: {"include": {}} is a backup with empty lists, while
    // {"include": null} alone names no part and is refused in fromJsonText.
    if (!part)
        return std::nullopt;
    if (!part->is_object())
        throw NotABackup(std::string("\"") + key + "\" is not an object");
    return PerAppProxyBackupMode{listFrom(*part, "selected"), listFrom(*part, "deselected")};
}

// The length of `text` in UTF-8, without converting it: a text far past the bound is refused uncopied.
qint64 utf8Length(QStringView text) {
    // Counted over UTF-16 units: "é" adds 2, "€" adds 3, and an emoji stored as two surrogates
    // adds 2 + 2 = 4.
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
    if (const qint64 bytes = utf8Length(text); bytes > maxBytes)
        throw TooLarge("the backup", bytes, maxBytes);
    const Json root = parsed(text.toStdString());
    if (!root.is_object())
        throw NotABackup("the backup is not an object");
    const std::optional<PerAppProxyBackupMode> include = modeFrom(root, "include");
    const std::optional<PerAppProxyBackupMode> exclude = modeFrom(root, "exclude");
    if (!include && !exclude)
        throw NotABackup("the object names neither \"include\" nor \"exclude\"");
    PerAppProxyBackup backup{include.value_or(PerAppProxyBackupMode()), exclude.value_or(PerAppProxyBackupMode())};
    // Counts entries, duplicates included, over the four lists together: 6000 selected in include
    // and 4001 in exclude make 10001 and are refused, though neither list passes the bound alone.
    const qsizetype names = backup.include.selected.size() + backup.include.deselected.size() +
                            backup.exclude.selected.size() + backup.exclude.deselected.size();
    if (names > maxNames)
        throw TooManyNames(names);
    return backup;
}

QByteArray PerAppProxyBackup::toFileBytes() const {
    // As a Json string the text is quoted and escaped by dump(): a quote becomes \" and a line
    // break \n, so the indented text ends up on a single line.
    return QByteArray::fromStdString(Json(toJsonText().toStdString()).dump());
}

PerAppProxyBackup PerAppProxyBackup::fromFileBytes(const QByteArray& bytes) {
    if (bytes.size() > maxFileBytes)
        throw TooLarge("the file", bytes.size(), maxFileBytes);
    // Stateless makes a sequence cut off at the end an error instead of a state kept for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily, when its result is stored in the QString, so hasError() can be
    // asked only after this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw NotABackup("the file is not valid UTF-8");
    const Json value = parsed(text.toStdString());
    if (!value.is_string())
        throw NotABackup("the file holds no backup text");
    // The inner text meets the checks of a pasted backup, so a file within maxFileBytes can still
    // be refused for a text past maxBytes.
    return fromJsonText(QString::fromStdString(value.get<std::string>()));
}

PerAppProxyBackup::TooLarge::TooLarge(const char* what, qint64 bytes, qint64 allowedBytes)
    : std::runtime_error(std::string(what) + " is " + std::to_string(bytes) + " bytes, larger than " +
                         std::to_string(allowedBytes) + " bytes")
    , m_bytes(bytes) {}

PerAppProxyBackup::TooManyNames::TooManyNames(qsizetype names)
    : std::runtime_error("the backup names " + std::to_string(names) + " apps, more than the " +
                         std::to_string(maxNames) + " allowed")
    , m_names(names) {}

// Hashes the same members that operator== compares, so equal values hash alike; the order of the
// names counts in both.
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
