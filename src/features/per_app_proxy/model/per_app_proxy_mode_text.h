#pragma once

// The titles and messages that name the per-app modes and lists.

#include "core/db/app_proxy_mode.h"
#include "core/localization/translations.h"
#include "core/preferences/per_app_proxy_mode.h"

#include <QString>
#include <optional>

namespace zelno {

struct ModePresentation {
    QString title;
    QString message;
};

ModePresentation present(PerAppProxyMode mode, const Translations& t);
ModePresentation present(AppProxyMode mode, const Translations& t);

// Off has no list; include and exclude are the list of the same name.
std::optional<AppProxyMode> listKindOf(PerAppProxyMode mode);

} // namespace zelno
