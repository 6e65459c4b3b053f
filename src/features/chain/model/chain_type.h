#pragma once

#include "singbox/model/chain_status.h"

#include <QString>

namespace zelno {

// The two chain levels: before the main profile (extra security) and after it (unblocker).
enum class ChainType { extraSecurity, unblocker };

// "ChainType.extraSecurity"
QString textOf(ChainType type);

// The chain status under which this level is the active one.
ChainStatus statusOf(ChainType type);
// Whether `status` makes this level the active one; any other status (off or the other level) disables it.
bool isEnable(ChainType type, ChainStatus status);
bool isDisable(ChainType type, ChainStatus status);

} // namespace zelno
