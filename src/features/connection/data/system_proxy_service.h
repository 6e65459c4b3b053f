#pragma once

#include "core/logger/logger.h"
#include "platform/system_proxy_port.h"
#include "state/providers.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// Points the desktop's proxy settings at the mixed port while connected in system-proxy mode. What the desktop had
// before is saved in the data folder first and put back on disconnect, on quit, when the core stops by itself and,
// after a run that ended without any of these, at the next start; each setting only while it still points at the
// mixed port, so a proxy the user set meanwhile stays. A desktop without such settings is logged and left alone; the
// connection works either way.
class SystemProxyService final {
public:
    // The mixed port listens there (and on every address, when shared with the local network).
    static constexpr auto kHost = "127.0.0.1";

    SystemProxyService(std::shared_ptr<SystemProxyPort> port, QString savedFile);

    QCoro::Task<> point(quint16 port);
    // Puts back the saved settings, when there are any, and then forgets them.
    QCoro::Task<> restore();

private:
    std::shared_ptr<SystemProxyPort> m_port;
    const QString m_savedFile;
    const Logger m_logger = Logger::forType<SystemProxyService>();
};

// Needs the directories loaded.
std::shared_ptr<SystemProxyService> makeSystemProxyService(Ref& ref);

inline const auto systemProxyServiceProvider =
    Provider<std::shared_ptr<SystemProxyService>>("systemProxyServiceProvider", makeSystemProxyService);

} // namespace zelno
