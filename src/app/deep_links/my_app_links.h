#pragma once

#include "app/deep_links/link_inbox.h"
#include "app/deep_links/url_schemes.h"
#include "platform/url_scheme_registrar.h"
#include "state/providers.h"

namespace zelno {

// A link another program handed to the app. Such links carry access tokens and passwords, so its text form, which
// the provider observer prints, masks them as the logs do. Each hand-over is a value of its own, numbered in order of
// arrival: a provider passes on only a value that differs from the last, and the same link handed over again must act
// again.
struct AppLink {
    QString link;
    quint64 arrival = 0;
    bool operator==(const AppLink&) const = default;
};

QString textOf(const AppLink& link);

ZELNO_ASYNC_STATE_INSTANCES(extern, AppLink)
ZELNO_STREAM_PROVIDER_INSTANCES(extern, AppLink)

// The links other programs hand to the app, one after another. Listening registers the app's URL schemes with the
// desktop first (the router listens once per run), then forwards every link that arrives in the inbox: the one of
// a cold start and those of later starts.
inline const auto myAppLinksProvider =
    StreamProvider<AppLink>("myAppLinksProvider", [](Ref& ref) {
        const auto registrar = ref.read(urlSchemeRegistrarProvider);
        const auto inbox = ref.read(linkInboxProvider);
        return Stream<AppLink>::create([registrar, inbox](StreamSink<AppLink> sink) -> Cleanup {
            if (registrar)
                registrar->registerSchemes(urlSchemes);
            auto arrivals = std::make_shared<quint64>(0);
            auto forwarding = std::make_shared<Subscription>(inbox->links().listen(
                [sink, arrivals](const QString& link) { sink.add(AppLink{.link = link, .arrival = ++*arrivals}); }));
            return [forwarding] { forwarding->cancel(); };
        });
    }).autoDispose();

} // namespace zelno
