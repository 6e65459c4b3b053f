#pragma once

#include "singbox/model/singbox_config_option.h"

#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace zelno {

// A service beyond the proxy servers that a connection can ask of the engine under the core.
enum class EngineService { vpnMode, warp, psiphon };

// Which of those services the engine reaches. The default is the engine the app runs, Debian's v2ray: it cannot open
// the TUN device VPN mode needs, and it reaches neither WARP nor Psiphon.
struct EngineReach {
    bool vpnMode = false;
    bool warp = false;
    bool psiphon = false;

    bool operator==(const EngineReach&) const = default;
};

// The mode of the chain level in use; none while the chain is off. The other level's mode is kept for later.
std::optional<ChainMode> activeChainMode(const SingboxConfigOption& option);
// The service `option` asks for that `reach` lacks: VPN mode first, then the active chain mode. None when the engine
// reaches everything asked for.
std::optional<EngineService> unreachedService(const SingboxConfigOption& option, const EngineReach& reach);

// "warp", as the value is named in code and in the catalogue's keys.
QLatin1StringView nameOf(EngineService service);
// "EngineService.warp"
QString textOf(EngineService service);
// "EngineReach(vpnMode: false, warp: false, psiphon: false)"
QString textOf(const EngineReach& reach);

} // namespace zelno
