#pragma once

#include "qcore.pb.h"
#include "state/providers.h"

namespace zelno {

// The outbound the connection goes through. No connection can be made yet, so the stream always fails at once with
// ProxyFailure.serviceNotRunning, as it does whenever the connection is not running.
class ActiveProxyNotifier : public StreamNotifier<qcore::OutboundInfo> {
public:
    Stream<qcore::OutboundInfo> build(Ref& ref) override;
};

inline const auto activeProxyNotifierProvider =
    StreamNotifierProvider<ActiveProxyNotifier>("activeProxyNotifierProvider");

} // namespace zelno
