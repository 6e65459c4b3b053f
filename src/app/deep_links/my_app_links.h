#pragma once

#include "app/deep_links/link_inbox.h"
#include "app/deep_links/url_schemes.h"
#include "platform/url_scheme_registrar.h"
#include "state/providers.h"

namespace zelno {

// The links other programs hand to the app, one after another. Listening registers the app's URL schemes with the
// desktop first (the router listens once per run), then forwards every link that arrives in the inbox: the one of
// a cold start and those of later starts.
inline const auto myAppLinksProvider =
    StreamProvider<QString>("myAppLinksProvider", [](Ref& ref) {
        const auto registrar = ref.read(urlSchemeRegistrarProvider);
        const auto inbox = ref.read(linkInboxProvider);
        return Stream<QString>::create([registrar, inbox](StreamSink<QString> sink) -> Cleanup {
            if (registrar)
                registrar->registerSchemes(urlSchemes);
            auto forwarding =
                std::make_shared<Subscription>(inbox->links().listen([sink](const QString& link) { sink.add(link); }));
            return [forwarding] { forwarding->cancel(); };
        });
    }).autoDispose();

} // namespace zelno
