/*
 * Names the environments; the debug text adds a prefix to that name, and AppInfoEntity puts the
 * bare name into its version texts.
 */
#include "core/app_info/environment.h"

namespace zelno {

QString environmentName(Environment environment) {
    switch (environment) {
    case Environment::dev:
        return QStringLiteral("dev");
    case Environment::prod:
        return QStringLiteral("prod");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString textOf(Environment environment) {
    return QStringLiteral("Environment.") + environmentName(environment);
}

} // namespace zelno

ZELNO_STATE_INSTANCES(, zelno::Environment)
ZELNO_PROVIDER_INSTANCES(, zelno::Environment)
