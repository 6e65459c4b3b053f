#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preferences_migration_step.h"

#include <memory>
#include <vector>

namespace zelno {

// Brings the preference store up to the latest preference version, one step per version. The version is written
// after each step, so an interrupted run resumes at the step that did not finish.
class PreferencesMigration final {
public:
    static constexpr int latestVersion = 1;
    static constexpr QStringView versionKey = u"preferences_version";

    explicit PreferencesMigration(std::shared_ptr<SharedPreferences> preferences);

    // Runs every step the stored version still needs; fails when a step fails.
    QCoro::Task<> migrate();

private:
    QCoro::Task<int> storedVersion();

    std::shared_ptr<SharedPreferences> m_preferences;
    std::vector<std::unique_ptr<PreferencesMigrationStep>> m_steps;
    Logger m_logger = Logger::forType<PreferencesMigration>();
};

} // namespace zelno
