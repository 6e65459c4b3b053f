#pragma once

#include "core/directories/app_directories_record.h"
#include "quorvelcore/core_client.h"
#include "quorvelcore/core_status.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace zelno {

// A core call before the first successful set-up: there is no client to call on yet.
class MissingCoreClientError final : public std::logic_error {
public:
    MissingCoreClientError()
        : std::logic_error("the core client is not set up yet") {}
};

// The link to the core: sets it up and holds the clients that every core call goes through.
class CoreInterface {
public:
    virtual ~CoreInterface() = default;

    // Unset (null) until the first successful set-up.
    const std::shared_ptr<CoreClient>& fgClient() const { return m_fgClient; }
    const std::shared_ptr<CoreClient>& bgClient() const { return m_bgClient; }
    // The clients, or MissingCoreClientError before the first set-up.
    std::shared_ptr<CoreClient> requireFgClient() const;
    std::shared_ptr<CoreClient> requireBgClient() const;

    // Both clients are one object (also while neither is set).
    bool isSingleChannel() const { return m_fgClient == m_bgClient; }
    bool isInitialized() const { return m_bgClient != nullptr; }
    // Nothing to set up on this platform: yields started at once.
    QCoro::Task<CoreStatus> setupBackground();

    // The empty text once the clients are set, else the core's error text (clients unchanged). Other failures throw.
    virtual QCoro::Task<QString> setup(AppDirectoriesRecord directories, bool debug) = 0;

protected:
    void setClients(std::shared_ptr<CoreClient> fgClient, std::shared_ptr<CoreClient> bgClient);

private:
    std::shared_ptr<CoreClient> m_fgClient;
    std::shared_ptr<CoreClient> m_bgClient;
};

} // namespace zelno
