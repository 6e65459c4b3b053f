#pragma once

#include <QString>

namespace zelno {

// The two chain levels: before the main profile (extra security) and after it (unblocker).
enum class ChainType { extraSecurity, unblocker };

// "ChainType.extraSecurity"
QString textOf(ChainType type);

} // namespace zelno
