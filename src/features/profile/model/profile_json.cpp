/*
 * Turns text into JSON and back: parsing maps the bounded parser's reasons to exceptions with
 * fixed openings, and writing falls back to the editor's text form.
 */
#include "features/profile/model/profile_json.h"

#include "core/utils/bounded_json.h"
#include "features/profile/model/json_editor_model.h"

#include <stdexcept>
#include <string>

namespace zelno {

nlohmann::ordered_json parseProfileJson(const QString& text) {
    auto parsed = parseBoundedJson<nlohmann::ordered_json>(text.toStdString());
    if (parsed)
        return std::move(*parsed);
    // The reason's first words choose the message, so these prefixes must match what
    // parseBoundedJson writes.
    const std::string& reason = parsed.error();
    if (reason.starts_with("nested"))
        throw std::runtime_error("JSON " + reason);
    if (reason.starts_with("at byte"))
        throw std::runtime_error("invalid JSON " + reason);
    // Whatever else the parser refuses is a number it cannot hold.
    throw std::runtime_error("invalid JSON: a number out of range");
}

QString profileContentText(const nlohmann::ordered_json& value) {
    try {
        // dump throws on strings that are not valid UTF-8.
        return QString::fromStdString(value.dump(2));
    } catch (const nlohmann::json::exception&) {
        return JsonEditorModel::textForm(value);
    }
}

} // namespace zelno
