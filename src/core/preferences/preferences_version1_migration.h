#pragma once

#include "core/preferences/preferences_migration_step.h"

namespace zelno {

// From version 0 to 1: the core options' new keys and words.
class PreferencesVersion1Migration final : public PreferencesMigrationStep {
public:
    explicit PreferencesVersion1Migration(std::shared_ptr<SharedPreferences> preferences);

    QCoro::Task<> migrate() override;

    // The tables of old words to new ones; each has a fallback, so no word is refused.
    static QString migratedServiceMode(const QString& old);
    static QString migratedIpv6Mode(const QString& old);
    static QString migratedDomainStrategy(const QString& old);

private:
    QCoro::Task<> renameDomainStrategy(QString oldKey, QString newKey);
};

} // namespace zelno
