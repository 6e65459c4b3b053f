/*
 * Builds the option record for a profile by turning the current record into JSON, merging the
 * override and decoding the result.
 */
#include "features/settings/data/config_option_repository.h"

#include "core/preferences/shared_preferences.h"
#include "features/settings/data/config_options.h"
#include "features/settings/data/profile_override.h"

namespace zelno {

namespace {

ConfigOptionFailure unexpectedFailure(std::exception_ptr error) {
    ConfigOptionUnexpectedFailure failure;
    failure.error = std::move(error);
    return failure;
}

} // namespace

ConfigOptionRepository::ConfigOptionRepository(RecordGetter getConfigOptions)
    : m_getConfigOptions(std::move(getConfigOptions)) {}

TaskEither<SingboxConfigOption, ConfigOptionFailure>
ConfigOptionRepository::fullOptionsOverrided(QString override) const {
    // A thrown exception and a failed decode both end as the same failure type, so callers have
    // one error path.
    try {
        nlohmann::ordered_json map = m_getConfigOptions().toJson();
        ProfileOverride::applyProfileOverride(map, override);
        auto decoded = SingboxConfigOption::fromJson(map);
        // A failed decode is returned, not thrown, so its error is wrapped in an exception_ptr by
        // hand.
        if (!decoded)
            co_return std::unexpected(unexpectedFailure(std::make_exception_ptr(decoded.error())));
        co_return std::move(*decoded);
    } catch (...) {
        co_return std::unexpected(unexpectedFailure(std::current_exception()));
    }
}

std::shared_ptr<ConfigOptionRepository> makeConfigOptionRepository(Ref& ref) {
    // The value is not used; the line makes creation fail early while the store is not open.
    ref.watch(sharedPreferencesProvider).requireValue();
    // The getter keeps this pointer and not `ref`, so the container must outlive the repository.
    ProviderContainer* container = &ref.container();
    return std::make_shared<ConfigOptionRepository>(
        [container] { return container->read(ConfigOptions::singboxConfigOptions); });
}

} // namespace zelno
