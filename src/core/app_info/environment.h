#pragma once

#include "state/required_override.h"

#include <QString>

namespace zelno {

enum class Environment { dev, prod };

// "dev" or "prod".
QString environmentName(Environment environment);
// "Environment.dev"
QString textOf(Environment environment);

// Has no value of its own: the start-up sequence overrides it at the root.
ZELNO_STATE_INSTANCES(extern, Environment)
ZELNO_PROVIDER_INSTANCES(extern, Environment)
inline const RequiredOverride<Environment> environmentProvider("environmentProvider");

} // namespace zelno
