#pragma once

#include "core/logger/logger.h"
#include "core/model/exception_handler.h"
#include "features/proxy/model/proxy_failure.h"
#include "features/proxy/model/proxy_group.h"
#include "qcore.pb.h"
#include "quorvelcore/quorvel_core_service.h"
#include "state/providers.h"

#include <QList>
#include <expected>
#include <memory>

namespace zelno {

// The core's outbound groups, the selection of an outbound and the delay test of a group, with every fault as a
// ProxyFailure. Delays never come back from a test: the groups the core sends next carry them.
class ProxyRepository final {
public:
    explicit ProxyRepository(std::shared_ptr<QuorvelCoreService> coreService);

    // The core's main groups; a stream error is logged and becomes a left, and the stream goes on.
    Stream<std::expected<QList<qcore::OutboundGroup>, ProxyFailure>> watchActiveProxies();
    // The first group of the core's outbounds, or no group; errors as above.
    Stream<std::expected<ProxyGroup, ProxyFailure>> watchProxies();
    TaskEither<void, ProxyFailure> selectProxy(QString groupTag, QString outboundTag);
    TaskEither<void, ProxyFailure> urlTest(QString groupTag);

private:
    std::shared_ptr<QuorvelCoreService> m_coreService;
    const Logger m_logger = Logger::forType<ProxyRepository>();
};

QString textOf(const std::shared_ptr<ProxyRepository>& repository);

inline const auto proxyRepositoryProvider =
    Provider<std::shared_ptr<ProxyRepository>>("proxyRepositoryProvider", [](Ref& ref) {
        return std::make_shared<ProxyRepository>(ref.watch(quorvelCoreServiceProvider));
    });

} // namespace zelno
