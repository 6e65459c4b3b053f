#pragma once

#include "state/providers.h"

#include <QString>
#include <memory>

namespace zelno {

// What the core service needs of the toast service: an error toast with a text. The application binds it to its
// toast service by overriding coreErrorToastProvider.
class CoreErrorToast {
public:
    virtual ~CoreErrorToast() = default;
    virtual void showErrorToast(const QString& message) = 0;
};

// Without a toast layer a toast cannot be shown; this one says so in the log.
class UnshownCoreErrorToast final : public CoreErrorToast {
public:
    void showErrorToast(const QString& message) override;
};

inline const auto coreErrorToastProvider =
    Provider<std::shared_ptr<CoreErrorToast>>("coreErrorToastProvider", [](Ref&) -> std::shared_ptr<CoreErrorToast> {
        return std::make_shared<UnshownCoreErrorToast>();
    });

} // namespace zelno
