/*
 * Reads the update manifest from parsed JSON, all or nothing: one value of the wrong kind rejects
 * the whole manifest, while a missing one passes as empty text.
 */
#include "features/updater/model/update_manifest.h"

#include <nlohmann/json.hpp>

namespace zelno {

namespace {

// An empty string and nullopt differ here: the first lets the manifest through, the second rejects
// it. A number such as 2 is not converted to "2" but gives nullopt.
std::optional<QString> trimmedText(const nlohmann::json& object, const char* key) {
    const auto value = object.find(key);
    if (value == object.end() || value->is_null())
        return QString();
    if (!value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>()).trimmed();
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::fromJson(const nlohmann::json& json) {
    if (!json.is_object())
        return std::nullopt;
    auto latestVersion = trimmedText(json, "latest_version");
    auto downloadUrl = trimmedText(json, "download_url");
    auto releaseNotes = trimmedText(json, "release_notes");
    if (!latestVersion || !downloadUrl || !releaseNotes)
        return std::nullopt;
    return UpdateManifest{std::move(*latestVersion), std::move(*downloadUrl), std::move(*releaseNotes)};
}

} // namespace zelno
