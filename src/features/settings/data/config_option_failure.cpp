/*
 * Gives each option failure the same looked-up title, whatever error it carries.
 */
#include "features/settings/data/config_option_failure.h"

namespace zelno {

ErrorPair present(const ConfigOptionFailure&, const TextLookup& t) {
    return ErrorPair{.type = t.text(QStringLiteral("errors.unexpected"))};
}

} // namespace zelno
