#pragma once

#include "core/app_info/app_info.h"
#include "core/http_client/app_http_client.h"
#include "state/providers.h"

#include <chrono>
#include <memory>

namespace zelno {

// The app's HTTP client: 15 s time-out and the app's user agent. It lives as long as the app; its proxy port is fed
// from the core option "mixed-port" through setProxyPort.
inline const auto httpClientProvider =
    Provider<std::shared_ptr<AppHttpClient>>("httpClientProvider", [](Ref& ref) {
        using namespace std::chrono_literals;
        return std::make_shared<AppHttpClient>(15s, ref.watch(appInfoProvider).requireValue().userAgent());
    }).keepAlive();

} // namespace zelno
