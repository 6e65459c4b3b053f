/*
 * Holds links until someone listens: deliver() queues them while there is no listener, and links()
 * empties that queue into the new listener's sink before it subscribes to live arrivals.
 */
#include "app/deep_links/link_inbox.h"

namespace zelno {

void LinkInbox::deliver(const QString& link) {
    if (m_arrivals.hasListener())
        m_arrivals.add(link);
    else
        m_waiting.push_back(link);
}

Stream<QString> LinkInbox::links() {
    std::weak_ptr<LinkInbox> weak = weak_from_this();
    return Stream<QString>::create([weak](StreamSink<QString> sink) -> Cleanup {
        const auto inbox = weak.lock();
        if (!inbox)
            return {};
        // The exchange empties the queue, so a later listener does not get the same links again.
        for (const QString& link : std::exchange(inbox->m_waiting, {}))
            sink.add(link);
        auto forwarding = std::make_shared<Subscription>(
            inbox->m_arrivals.stream().listen([sink](const QString& link) { sink.add(link); }));
        return [forwarding] { forwarding->cancel(); };
    });
}

} // namespace zelno

ZELNO_STATE_INSTANCES(, std::shared_ptr<zelno::LinkInbox>)
ZELNO_PROVIDER_INSTANCES(, std::shared_ptr<zelno::LinkInbox>)
