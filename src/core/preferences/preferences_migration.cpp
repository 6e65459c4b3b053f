/*
 * Runs the numbered preference steps that a store has not been through yet. migrate() asks
 * storedVersion() where to start, awaits one entry of m_steps at a time and records progress in
 * the same store the steps rewrite. An exception from a step or a refused write ends the run and
 * reaches the caller.
 */
#include "core/preferences/preferences_migration.h"

#include "core/preferences/preferences_version1_migration.h"
#include "state/scheduler.h"

#include <stdexcept>

namespace zelno {

PreferencesMigration::PreferencesMigration(std::shared_ptr<SharedPreferences> preferences)
    : m_preferences(std::move(preferences)) {
    // Reads the member because the parameter was moved from above. The entry at index n takes the
    // store from version n to n + 1, so latestVersion has to equal the number of entries.
    m_steps.push_back(std::make_unique<PreferencesVersion1Migration>(m_preferences));
}

QCoro::Task<int> PreferencesMigration::storedVersion() {
    const QString key = versionKey.toString();
    QString error;
    try {
        // No stored version counts as 0, so a new store goes through the steps too.
        co_return static_cast<int>(m_preferences->getInt(key).value_or(0));
    } catch (const PreferenceTypeError& wrongKind) {
        error = QString::fromUtf8(wrongKind.what());
    }
    // Rewritten after the first step anyway; starting over is safe, since every step keeps what is already new.
    m_logger.warning(QStringLiteral("dropping preference [") + key + QStringLiteral("]: ") + error, error);
    if (!co_await m_preferences->remove(key))
        throw std::runtime_error("cannot write preference [" + key.toStdString() + "]");
    co_return 0;
}

QCoro::Task<> PreferencesMigration::migrate() {
    const int version = co_await storedVersion();
    if (version == latestVersion) {
        m_logger.debug(QStringLiteral("already using the latest version (v") + QString::number(version) + u')');
        co_return;
    }
    const SteadyTime started = Scheduler::current().steadyNow();
    m_logger.debug(QStringLiteral("migrating from v[") + QString::number(version) + QStringLiteral("] to v[") +
                   QString::number(latestVersion) + u']');
    // With 0 stored and latestVersion 1, step 0 runs and 1 is stored. A negative version starts at
    // 0; one above latestVersion runs nothing and stays as it is.
    for (int step = std::max(version, 0); step < latestVersion; ++step) {
        m_logger.debug(QStringLiteral("step [") + QString::number(step) + QStringLiteral("](v") +
                       QString::number(step + 1) + u')');
        co_await m_steps.at(step)->migrate();
        if (!co_await m_preferences->setInt(versionKey.toString(), step + 1))
            throw std::runtime_error("cannot write preference [" + versionKey.toString().toStdString() + "]");
    }
    const auto elapsed = std::chrono::duration_cast<Millis>(Scheduler::current().steadyNow() - started);
    m_logger.debug(QStringLiteral("migration took [") + QString::number(elapsed.count()) + QStringLiteral("]ms"));
}

} // namespace zelno
