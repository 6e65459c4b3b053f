#pragma once

#include "core/logger/logger.h"
#include "core/preferences/shared_preferences.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// One numbered, one-time rewrite of the preference store, from its version to the next.
class PreferencesMigrationStep {
public:
    PreferencesMigrationStep(std::shared_ptr<SharedPreferences> preferences, Logger logger);
    virtual ~PreferencesMigrationStep() = default;

    // Fails when the store cannot be written.
    virtual QCoro::Task<> migrate() = 0;

protected:
    // An old value of another kind than expected is dropped with a warning and reads as none, so one odd value
    // cannot stop every start.
    QCoro::Task<std::optional<QString>> readText(QString key);
    QCoro::Task<std::optional<qint64>> readInt(QString key);
    QCoro::Task<> writeText(QString key, QString value);
    QCoro::Task<> writeInt(QString key, qint64 value);
    QCoro::Task<> remove(QString key);

    std::shared_ptr<SharedPreferences> m_preferences;
    Logger m_logger;

private:
    QCoro::Task<> drop(QString key, QString error);
};

} // namespace zelno
