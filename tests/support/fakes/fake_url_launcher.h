#pragma once

#include "platform/url_launcher.h"

#include <QList>
#include <optional>
#include <stdexcept>

namespace zelno::test {

// Records what it was asked to open. `launchable` answers canLaunch, `opens` answers launch, and with `failure` set
// launch throws it.
class FakeUrlLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url) override;

    bool launchable = true;
    bool opens = true;
    std::optional<std::runtime_error> failure;
    QList<QUrl> launched;
};

} // namespace zelno::test
