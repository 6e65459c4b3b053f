#pragma once

#include "core/logger/logger.h"
#include "state/providers.h"

namespace zelno {

// Whether the app starts when the user logs in: whether the desktop's autostart entry of the app exists.
class AutoStartNotifier : public AsyncNotifier<bool> {
public:
    QCoro::Task<bool> build(Ref& ref) override;

    // "<config>/autostart/<appName>.desktop"
    static QString autostartEntryPath(const QString& appName);

private:
    const Logger m_logger = Logger::forType<AutoStartNotifier>();
};

inline const auto autoStartNotifierProvider = AsyncNotifierProvider<AutoStartNotifier>("autoStartNotifierProvider");

} // namespace zelno
