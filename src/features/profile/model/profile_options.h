#pragma once

#include "state/scheduler.h"

#include <QString>

namespace zelno {

// How a remote profile is kept up to date.
struct ProfileOptions {
    Millis updateInterval{0};

    friend bool operator==(const ProfileOptions&, const ProfileOptions&) = default;
};

// "ProfileOptions(updateInterval: 12:00:00.000000)"
QString textOf(const ProfileOptions& options);

} // namespace zelno
