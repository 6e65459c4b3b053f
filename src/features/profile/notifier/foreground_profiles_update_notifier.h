#pragma once

#include "core/logger/logger.h"
#include "features/profile/notifier/periodic_schedule.h"
#include "state/providers.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// The outcome of one profile's periodic update.
struct ProfileUpdateResult {
    QString name;
    bool success = false;
    friend bool operator==(const ProfileUpdateResult&, const ProfileUpdateResult&) = default;
};

// "(name: <name>, success: true)"
QString textOf(const ProfileUpdateResult& result);

// Downloads the remote profiles again when their update interval has passed: one pass right after the start (once
// the intro is completed), then one every 900 s counted from the start of the previous pass. A pass that begins
// less than 900 s after the previous one (also across restarts) updates nothing unless the user forced it. Its value
// is the result of the profile updated last; loading until then.
class ForegroundProfilesUpdateNotifier : public StreamNotifier<ProfileUpdateResult> {
public:
    static constexpr Millis interval{900'000};
    // When the last pass started, local time in ISO-8601 form without a zone.
    static inline const QString lastPassKey = QStringLiteral("profiles_update_check");

    Stream<ProfileUpdateResult> build(Ref& ref) override;

    // Forces the next pass and runs it now unless one is under way; completes when the forced pass has run, or at
    // once when refused (the loop's next pass is then forced).
    QCoro::Task<> trigger();
    // One pass.
    QCoro::Task<> updateProfiles();

private:
    QCoro::Task<> updateDueProfiles(bool forced);

    std::shared_ptr<PeriodicSchedule> m_schedule;
    bool m_forced = false;
    int m_cycle = 0;
    const Logger m_logger = Logger::forType<ForegroundProfilesUpdateNotifier>();
};

inline const auto foregroundProfilesUpdateNotifierProvider =
    StreamNotifierProvider<ForegroundProfilesUpdateNotifier>("foregroundProfilesUpdateNotifierProvider").keepAlive();

} // namespace zelno
