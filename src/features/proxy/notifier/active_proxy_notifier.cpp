#include "features/proxy/notifier/active_proxy_notifier.h"

#include "core/model/failure_error.h"
#include "features/proxy/model/proxy_failure.h"

namespace zelno {

Stream<qcore::OutboundInfo> ActiveProxyNotifier::build(Ref&) {
    return Stream<qcore::OutboundInfo>::error(makeErrorPtr(ProxyFailure{ServiceNotRunning{}}));
}

} // namespace zelno
