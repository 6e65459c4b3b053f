#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace zelno {

// The update manifest the service publishes: each value trimmed, an absent or null one empty.
struct UpdateManifest {
    // "1.2.3" or "1.2.3+45".
    QString latestVersion;
    QString downloadUrl;
    QString releaseNotes;

    bool operator==(const UpdateManifest&) const = default;

    // None when `json` is not an object or one of the three values is of another kind than text.
    static std::optional<UpdateManifest> fromJson(const nlohmann::json& json);
};

} // namespace zelno
