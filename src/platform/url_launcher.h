#pragma once

#include "state/required_override.h"

#include <QUrl>
#include <memory>

namespace zelno {

// Opens links and files in the external application the desktop registered for them.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // Whether some application can be asked to open `url`.
    virtual bool canLaunch(const QUrl& url) const = 0;
    // Asks the desktop to open `url` outside the app; false when it could not.
    virtual bool launch(const QUrl& url) = 0;
};

// The app's launcher; the app root overrides it with the desktop's, tests with a fake.
inline const RequiredOverride<std::shared_ptr<UrlLauncher>> urlLauncherProvider("urlLauncherProvider");

} // namespace zelno
