#pragma once

#include "core/http_client/cancel_token.h"
#include "core/logger/logger.h"
#include "features/profile/model/unusable_servers.h"
#include "features/profile/model/user_override.h"
#include "state/providers.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// Adds a profile from pasted or picked text, from a link, or from the manual form, and tells the user how it went:
// a success toast, an alert with the failure, an alert that the engine can serve none of the added profile's servers,
// or nothing when the user cancelled. The value is idle (data false),
// loading while an add runs, data true after a success or the error of the last failure. A start while an add runs is
// dropped.
class AddProfileNotifier : public Notifier<AsyncValue<bool>> {
public:
    AsyncValue<bool> build(Ref& ref) override;

    // A link (web or deep link) is added as a remote profile, anything else as a local profile's content.
    QCoro::Task<> addClipboard(QString rawInput);
    QCoro::Task<> addManual(QString url, UserOverride userOverride);

private:
    QCoro::Task<> run(std::function<QCoro::Task<>()> body);
    QCoro::Task<> addFromText(QString rawInput);
    QCoro::Task<> addFromForm(QString url, UserOverride userOverride);
    void noteUnusable(const std::optional<UnusableServers>& unusable);

    std::optional<CancelToken> m_cancelToken;
    // What the last add found the engine cannot serve, when it can serve none of the profile's servers.
    std::optional<UnusableServers> m_unusable;
    // Counts builds, so an add started before a rebuild leaves the new value alone.
    int m_generation = 0;
    const Logger m_logger = Logger::forType<AddProfileNotifier>();
};

inline const auto addProfileNotifierProvider =
    NotifierProvider<AddProfileNotifier>("addProfileNotifierProvider").disposeDelay(std::chrono::seconds(60));

} // namespace zelno
