#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace zelno {

// Parses JSON that comes from files, rows or providers. Throws std::runtime_error that never quotes the text (it may
// hold credentials) for malformed text, numbers out of range and nesting deeper than 100 levels, which would
// otherwise exhaust the stack of every later copy.
nlohmann::ordered_json parseProfileJson(const QString& text);

// The content text saved for an edited configuration: JSON indented by two blanks, or the value's text form when it
// holds text that is no UTF-8. Safe on any thread.
QString profileContentText(const nlohmann::ordered_json& value);

} // namespace zelno
