/*
 * Refreshes remote profiles in passes driven by a PeriodicSchedule, which `build` creates and
 * starts once the intro is done, and which `trigger` asks for an extra pass. Each pass enters
 * through updateProfiles, which weighs the forced flag against the stored start of the previous
 * pass; updateDueProfiles then goes through the profiles one after another and publishes each
 * result as the state and a toast. The flag is consumed at the start of a pass and the start time
 * is stored at its end.
 */
#include "features/profile/notifier/foreground_profiles_update_notifier.h"

#include "core/db/sql_codec.h"
#include "core/localization/locale_preferences.h"
#include "core/model/failure_error.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/preferences.h"
#include "core/utils/detach.h"
#include "features/profile/data/profile_data_providers.h"

#include <QDateTime>

namespace zelno {

namespace {

using namespace std::chrono_literals;

// The interval is the same constant that updateProfiles checks against, so the loop's spacing and
// the too-soon test stay in step.
const PeriodicSchedule::Settings scheduleSettings{
    .name = QStringLiteral("profiles update worker"),
    .interval = ForegroundProfilesUpdateNotifier::interval,
    .taskTimeout = 300s,
    .minSleep = 300s,
    .maxSleep = 10800s,
};

// Text without a zone is read as local time. Text that is no date counts as absent, so the next
// pass runs as if there had been none before.
std::optional<QDateTime> parseLocalTime(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

QString textOf(const ProfileUpdateResult& result) {
    return QStringLiteral("(name: ") + result.name + QStringLiteral(", success: ") +
           (result.success ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}

Stream<ProfileUpdateResult> ForegroundProfilesUpdateNotifier::build(Ref& ref) {
    m_cycle = 0;
    // The function is no coroutine itself: it returns the task of updateProfiles, so its capture
    // is not needed once that call is made.
    auto schedule = std::make_shared<PeriodicSchedule>(scheduleSettings, [this]() -> QCoro::Task<> {
        m_logger.debug(QStringLiteral("cycle [") + QString::number(m_cycle) + u']');
        ++m_cycle;
        return updateProfiles();
    });
    m_schedule = schedule;
    // The pointer is handed to the inner coroutine as a parameter, which its frame keeps. A
    // capture would vanish with the temporary lambda while `stop` is still awaited.
    ref.onDispose([schedule, logger = m_logger] {
        // Dropped once stopped; a pass under way ends first.
        detach([](std::shared_ptr<PeriodicSchedule> stopping) -> QCoro::Task<> { co_await stopping->stop(); }(schedule),
               QStringLiteral("stopping the profiles update worker"), logger);
    });
    // Watched and not just read, so completing the intro builds again and that build starts its
    // schedule.
    if (ref.watch(Preferences::introCompleted)) {
        m_logger.debug(QStringLiteral("intro done, starting"));
        schedule->start();
    } else {
        m_logger.debug(QStringLiteral("intro in process, skipping"));
    }
    // The stream itself brings nothing; values come from setState in updateDueProfiles.
    return Stream<ProfileUpdateResult>::empty();
}

QCoro::Task<> ForegroundProfilesUpdateNotifier::trigger() {
    m_logger.debug(QStringLiteral("triggering update"));
    // Set before runNow, because a pass reads the flag as its first step.
    m_forced = true;
    // The local pointer keeps the schedule alive during the wait, even if a rebuild replaces the
    // member.
    if (const auto schedule = m_schedule)
        co_await schedule->runNow();
}

QCoro::Task<> ForegroundProfilesUpdateNotifier::updateProfiles() {
    // Read and cleared in one step before any wait, so a trigger that arrives during this pass
    // marks the next one.
    const bool forced = std::exchange(m_forced, false);
    const auto preferences = ref().read(sharedPreferencesProvider).requireValue();
    // The start of this pass is what the next one measures from, so a pass 900 s later is never too soon.
    const QDateTime started = Scheduler::current().wallNow();
    // Kept for later because a handler cannot contain co_await, and the start time is to be stored
    // before the error goes on.
    std::exception_ptr error;
    try {
        const std::optional<QDateTime> previous = parseLocalTime(preferences->getString(lastPassKey));
        const QString previousText = previous ? SqlCodec::dateTimeText(*previous) : QStringLiteral("null");
        // With a previous start at 10:00:00, a pass at 10:14:59 is too soon and one at 10:15:00
        // runs.
        if (!forced && previous && previous->addMSecs(interval.count()) > started) {
            m_logger.debug(QStringLiteral("too soon! previous run: [") + previousText + u']');
        } else {
            m_logger.debug((forced ? QStringLiteral("[FORCED] ") : QString()) +
                           QStringLiteral("running, previous run: [") + previousText + u']');
            co_await updateDueProfiles(forced);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Also written after a pass that was skipped or failed, so the next one measures from this
    // start in those cases too.
    co_await preferences->setString(lastPassKey, started.toString(Qt::ISODateWithMs));
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> ForegroundProfilesUpdateNotifier::updateDueProfiles(bool forced) {
    const Lifetime owner = lifetime();
    const auto repository = co_await ref().future(profileRepositoryProvider);
    if (!owner.alive())
        co_return;
    auto profiles = repository->watchAll();
    // Only the first list is taken; a profile added while this pass runs is left to a later one.
    const auto listed = co_await firstOf(std::move(profiles));
    if (!owner.alive())
        co_return;
    if (!listed) {
        m_logger.error(QStringLiteral("error getting profiles"), textOf(listed.error()));
        throwFailure(listed.error());
    }
    // The list lives in this coroutine's frame, so `remote` stays valid across the waits below
    // while the stored profiles change.
    for (const ProfileEntity& profile : *listed) {
        const RemoteProfileEntity* remote = profile.remote();
        if (!remote)
            continue;
        // Taken anew for each profile, since the updates before it may have taken a while.
        const QDateTime now = Scheduler::current().wallNow();
        const std::optional<Millis> updateInterval =
            remote->options ? std::optional(remote->options->updateInterval) : std::nullopt;
        // With an interval of one hour, 3600000 ms, a profile updated 3599999 ms ago is skipped
        // and one updated 3600000 ms ago is due. A profile without options has no interval and is
        // updated only when forced.
        const bool due = forced || (updateInterval && remote->lastUpdate.msecsTo(now) >= updateInterval->count());
        if (!due) {
            m_logger.debug(QStringLiteral("skipping profile [") + remote->id +
                           QStringLiteral("] update. last successful update: [") +
                           SqlCodec::dateTimeText(remote->lastUpdate) + QStringLiteral("] - interval: [") +
                           (updateInterval ? SqlCodec::durationText(*updateInterval) : QStringLiteral("null")) + u']');
            continue;
        }
        // A failure comes back as a value, so it is reported below and the loop goes on with the
        // next profile.
        const auto updated = co_await repository->update(remote->id);
        if (!owner.alive())
            co_return;
        const auto t = ref().read(translationsProvider).requireValue();
        const auto toasts = ref().read(inAppNotificationControllerProvider);
        if (updated) {
            m_logger.debug(QStringLiteral("profile [") + remote->id + QStringLiteral("] updated successfully"));
            toasts->showSuccessToast(t->pages.profiles.msg.update.successNamed(remote->name));
            setState(AsyncValue<ProfileUpdateResult>::data({remote->name, true}));
        } else {
            m_logger.debug(QStringLiteral("error updating profile [") + remote->id + u']', textOf(updated.error()));
            toasts->showErrorToast(t->pages.profiles.msg.update.failureNamed(remote->name));
            setState(AsyncValue<ProfileUpdateResult>::data({remote->name, false}));
        }
    }
}

} // namespace zelno
