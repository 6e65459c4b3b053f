#pragma once

#include "state/providers.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <expected>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// The desktop's own proxy settings, which the desktop's applications follow.
class SystemProxyPort {
public:
    virtual ~SystemProxyPort() = default;

    // The settings as they are now, to be put back later; nothing when no desktop here keeps any we know of.
    virtual QCoro::Task<std::optional<QJsonObject>> read() = 0;
    // Points HTTP, HTTPS and SOCKS at host:port; else why not.
    virtual QCoro::Task<std::expected<void, QString>> point(QString host, quint16 port) = 0;
    // Puts back what read() gave, each setting only while it still holds what point(host, one of `ports`) set: one
    // the user changed since is theirs. Else why not.
    virtual QCoro::Task<std::expected<void, QString>> restore(QJsonObject saved, QString host,
                                                              QList<quint16> ports) = 0;
};

// A machine with no desktop proxy settings; the app root overrides it with the desktop's.
class NoSystemProxy final : public SystemProxyPort {
public:
    QCoro::Task<std::optional<QJsonObject>> read() override { co_return std::nullopt; }
    QCoro::Task<std::expected<void, QString>> point(QString, quint16) override { co_return {}; }
    QCoro::Task<std::expected<void, QString>> restore(QJsonObject, QString, QList<quint16>) override { co_return {}; }
};

inline const auto systemProxyPortProvider =
    Provider<std::shared_ptr<SystemProxyPort>>("systemProxyPortProvider", [](Ref&) -> std::shared_ptr<SystemProxyPort> {
        return std::make_shared<NoSystemProxy>();
    });

} // namespace zelno
