#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelno {

// The fixed data of the JSON editor's menus and drop-downs. Every table is an ordered object whose member order is
// the order of the menu entries; callers insert copies, never the constants themselves.
namespace JsonEditorTemplates {

// Template name -> outbound object, appended to the "outbounds" and "endpoints" lists.
const nlohmann::ordered_json& outbounds();
// Dotted path of an object -> snippet name -> the members the snippet sets on that object.
const nlohmann::ordered_json& snippets();
// What a snippet menu entry carries: the group's dotted path, "___" and the snippet's name.
QString snippetValue(const QString& groupPath, const QString& snippetName);
// The members a snippet menu value sets, or none for a value that names no snippet.
std::optional<nlohmann::ordered_json> snippetMembers(const QString& value);
// The value of a new entry by its menu value ("string", "num", "bool", "map", "list"), or none.
std::optional<nlohmann::ordered_json> newEntry(const QString& value);
// The texts a value field at `dottedPath` chooses from, in order, or none where the field is free text.
const QStringList* choices(const QString& dottedPath);

} // namespace JsonEditorTemplates

} // namespace zelno
