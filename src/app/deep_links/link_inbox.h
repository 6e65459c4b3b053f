#pragma once

#include "state/providers.h"
#include "state/publish_subject.h"

#include <QString>
#include <deque>
#include <memory>

namespace zelno {

// Where links from outside arrive: the one on the command line at a cold start and those handed over by a later
// start. Links that arrive while nobody listens wait, in order, for the first listener.
class LinkInbox final : public std::enable_shared_from_this<LinkInbox> {
public:
    void deliver(const QString& link);
    // Every waiting link first, then each new one.
    Stream<QString> links();

private:
    std::deque<QString> m_waiting;
    PublishSubject<QString> m_arrivals;
};

// The app root overrides it with the inbox the single-instance server fills; tests with their own.
ZELNO_STATE_INSTANCES(extern, std::shared_ptr<LinkInbox>)
ZELNO_PROVIDER_INSTANCES(extern, std::shared_ptr<LinkInbox>)
inline const auto linkInboxProvider =
    Provider<std::shared_ptr<LinkInbox>>("linkInboxProvider", [](Ref&) { return std::make_shared<LinkInbox>(); });

} // namespace zelno
