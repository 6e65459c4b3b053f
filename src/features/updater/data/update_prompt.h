#pragma once

#include "features/updater/model/update_manifest.h"

#include <qcoro/qcorotask.h>

namespace zelno {

// The page that asked for an update check: the check shows its dialog there, and only while the page is shown.
class UpdatePrompt {
public:
    virtual ~UpdatePrompt() = default;

    virtual bool isShown() const = 0;
    // Shows the update dialog for `update` and completes when it is closed.
    virtual QCoro::Task<> showUpdate(UpdateManifest update) = 0;
};

} // namespace zelno
