/*
 * Prints the options in one line, leaving the form of the interval to SqlCodec.
 */
#include "features/profile/model/profile_options.h"

#include "core/db/sql_codec.h"

namespace zelno {

QString textOf(const ProfileOptions& options) {
    return QStringLiteral("ProfileOptions(updateInterval: ") + SqlCodec::durationText(options.updateInterval) + u')';
}

} // namespace zelno
