#pragma once

#include "core/logger/logger.h"
#include "features/proxy/model/proxy_failure.h"
#include "features/proxy/model/proxy_group.h"
#include "state/providers.h"

#include <QString>
#include <chrono>

namespace zelno {

// The first group the core reports, sorted by the user's sort mode, for the proxies page; fails at once with
// ServiceNotRunning while the connection is down. Selecting an outbound and testing the group raise their
// failures to the caller after logging them.
class ProxiesOverviewNotifier : public StreamNotifier<ProxyGroup> {
public:
    Stream<ProxyGroup> build(Ref& ref) override;

    // Acts only while a group is held (also one carried by a loading or error value). A chosen outbound is then tested
    // (a failed test is logged); the task ends with the test.
    QCoro::Task<> changeProxy(QString groupTag, QString outboundTag);
    // Tests the group tagged "select"; acts only on a data value.
    QCoro::Task<> urlTest();

private:
    // An error toast naming the outbound and why the core would not take it.
    void tellWhyNotSelected(const QString& outboundTag, const ProxyFailure& failure);

    const Logger m_logger = Logger::forType<ProxiesOverviewNotifier>();
};

inline const auto proxiesOverviewNotifierProvider =
    StreamNotifierProvider<ProxiesOverviewNotifier>("proxiesOverviewNotifierProvider")
        .disposeDelay(std::chrono::seconds(15));

} // namespace zelno
