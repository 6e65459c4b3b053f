/*
 * Turns a link into text only through maskedLink(), leaving its arrival number out.
 */
#include "app/deep_links/my_app_links.h"

#include "core/links/masked_link.h"

namespace zelno {

QString textOf(const AppLink& link) {
    return maskedLink(link.link);
}

} // namespace zelno

ZELNO_ASYNC_STATE_INSTANCES(, zelno::AppLink)
ZELNO_STREAM_PROVIDER_INSTANCES(, zelno::AppLink)
