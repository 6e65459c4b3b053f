/*
 * Keeps the two core clients and hands them out as shared pointers, throwing while the requested
 * one is null.
 */
#include "quorvelcore/core_interface.h"

namespace zelno {

std::shared_ptr<CoreClient> CoreInterface::requireFgClient() const {
    if (!m_fgClient)
        throw MissingCoreClientError();
    return m_fgClient;
}

std::shared_ptr<CoreClient> CoreInterface::requireBgClient() const {
    if (!m_bgClient)
        throw MissingCoreClientError();
    return m_bgClient;
}

QCoro::Task<CoreStatus> CoreInterface::setupBackground() {
    co_return CoreStatus::started();
}

void CoreInterface::setClients(std::shared_ptr<CoreClient> fgClient, std::shared_ptr<CoreClient> bgClient) {
    // Callers that took an earlier client keep it alive through their own pointer.
    m_fgClient = std::move(fgClient);
    m_bgClient = std::move(bgClient);
}

} // namespace zelno
