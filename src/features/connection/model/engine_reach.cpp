/*
 * Compares what the options ask for with what the engine can reach and names the first service
 * that is missing. Only the chain level selected by chainStatus counts, so a mode stored for the
 * other level never causes a refusal.
 */
#include "features/connection/model/engine_reach.h"

namespace zelno {

namespace {

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

std::optional<ChainMode> activeChainMode(const SingboxConfigOption& option) {
    switch (option.chainStatus) {
    case ChainStatus::off:
        return std::nullopt;
    case ChainStatus::extraSecurity:
        return option.extraSecurity.mode;
    case ChainStatus::unblocker:
        return option.unblocker.mode;
    }
    // Reached only by a value outside the enumerators, which counts as no chain.
    return std::nullopt;
}

std::optional<EngineService> unreachedService(const SingboxConfigOption& option, const EngineReach& reach) {
    if (option.enableTun && !reach.vpnMode)
        return EngineService::vpnMode;
    const std::optional<ChainMode> mode = activeChainMode(option);
    // An empty mode equals neither value, so a chain that is off passes both tests.
    if (mode == ChainMode::warp && !reach.warp)
        return EngineService::warp;
    if (mode == ChainMode::psiphon && !reach.psiphon)
        return EngineService::psiphon;
    return std::nullopt;
}

QLatin1StringView nameOf(EngineService service) {
    switch (service) {
    case EngineService::vpnMode:
        // These names become part of translation keys, so changing one means changing the
        // catalogue too.
        return QLatin1StringView("vpnMode");
    case EngineService::warp:
        return QLatin1StringView("warp");
    case EngineService::psiphon:
        return QLatin1StringView("psiphon");
    }
    return QLatin1StringView("unknown");
}

QString textOf(EngineService service) {
    return QStringLiteral("EngineService.") + nameOf(service);
}

QString textOf(const EngineReach& reach) {
    return QStringLiteral("EngineReach(vpnMode: %1, warp: %2, psiphon: %3)")
        .arg(flag(reach.vpnMode), flag(reach.warp), flag(reach.psiphon));
}

} // namespace zelno
