#pragma once

#include "platform/url_launcher.h"

namespace zelno {

// The desktop's URL handlers (QDesktopServices): browsers for web links, the file manager for folders.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url) override;
};

} // namespace zelno
