#pragma once

#include "state/required_override.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// The desktop's launch at login for this app.
class AutoStartPort {
public:
    virtual ~AutoStartPort() = default;

    // Chooses the mechanism for the app called `appName` whose executable is `executablePath`.
    virtual void setup(const QString& appName, const QString& executablePath) = 0;
    virtual QCoro::Task<bool> isEnabled() = 0;
    // Each fails with the reason when the change could not be made.
    virtual QCoro::Task<> enable() = 0;
    virtual QCoro::Task<> disable() = 0;
};

// The app root overrides it with the desktop's mechanism, tests with a fake.
inline const RequiredOverride<std::shared_ptr<AutoStartPort>> autoStartPortProvider("autoStartPortProvider");

// The running executable's resolved path.
inline const RequiredOverride<QString> executablePathProvider("executablePathProvider");

} // namespace zelno
