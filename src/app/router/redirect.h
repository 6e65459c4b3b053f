#pragma once

#include <QString>
#include <optional>

namespace zelno {

// What the redirect looks at for one location.
struct RedirectInput {
    QString location;
    // The last link delivered by the link stream and not taken yet; empty when there is none.
    QString pendingDeepLink;
    bool introCompleted = false;
    // None while the profile count is still loading.
    std::optional<bool> hasAnyProfile;
};

// What the redirect decided: stay (no target) or go to `target`; it may also have taken the pending link and asked
// for the add-profile sheet, which the router opens after the frame, never from inside the redirect.
struct RedirectResult {
    std::optional<QString> target;
    bool tookPendingDeepLink = false;
    std::optional<QString> addProfileLink;
    // A link that arrived on the intro and is dropped there, being no import link.
    std::optional<QString> droppedLink;

    bool operator==(const RedirectResult&) const = default;
};

// The global redirect: incoming links and the first run turn into locations. Pure: the router applies the result.
RedirectResult redirect(const RedirectInput& input);

// The schemes whose locations are links themselves.
bool isDeepLinkScheme(const QString& scheme);

} // namespace zelno
