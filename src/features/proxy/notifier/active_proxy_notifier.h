#pragma once

#include "core/logger/logger.h"
#include "core/utils/throttler.h"
#include "qcore.pb.h"
#include "state/providers.h"

#include <qcoro/qcorotask.h>

namespace zelno {

// The outbound the connection goes through: the first item of the core's first main group, or an empty outbound
// when there is none. Fails with ProxyFailure.serviceNotRunning whenever the connection is not running.
class ActiveProxyNotifier : public StreamNotifier<qcore::OutboundInfo> {
public:
    Stream<qcore::OutboundInfo> build(Ref& ref) override;

    // Asks the core to test the active group's delay, at most once a second: calls within a second of the last
    // test are dropped. The result arrives with the core's next groups; a failure is logged and rethrown.
    QCoro::Task<> urlTest();

private:
    QCoro::Task<> testActiveGroup();

    Throttler m_throttler{Millis(1000)};
    const Logger m_logger = Logger::forType<ActiveProxyNotifier>();
};

inline const auto activeProxyNotifierProvider =
    StreamNotifierProvider<ActiveProxyNotifier>("activeProxyNotifierProvider").keepAlive();

} // namespace zelno
