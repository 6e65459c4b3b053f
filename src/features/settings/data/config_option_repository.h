#pragma once

#include "core/model/exception_handler.h"
#include "features/settings/data/config_option_failure.h"
#include "singbox/model/singbox_config_option.h"
#include "state/providers.h"

#include <QString>
#include <functional>
#include <memory>

namespace zelno {

// The option record a profile runs with.
class ConfigOptionRepository final {
public:
    // Gives the assembled record at the moment it is called.
    using RecordGetter = std::function<SingboxConfigOption()>;

    explicit ConfigOptionRepository(RecordGetter getConfigOptions);

    // The assembled record with the profile's override merged into its JSON form. Every error (a getter that fails,
    // an override that is no JSON object, a merged object that no longer decodes) becomes the unexpected failure.
    TaskEither<SingboxConfigOption, ConfigOptionFailure> fullOptionsOverrided(QString override) const;

private:
    RecordGetter m_getConfigOptions;
};

// Needs the opened preference store: fails until it is.
std::shared_ptr<ConfigOptionRepository> makeConfigOptionRepository(Ref& ref);

inline const auto configOptionRepositoryProvider = Provider<std::shared_ptr<ConfigOptionRepository>>(
    QStringLiteral("configOptionRepositoryProvider"), makeConfigOptionRepository);

} // namespace zelno
