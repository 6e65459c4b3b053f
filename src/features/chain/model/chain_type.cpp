#include "features/chain/model/chain_type.h"

namespace zelno {

QString textOf(ChainType type) {
    switch (type) {
    case ChainType::extraSecurity:
        return QStringLiteral("ChainType.extraSecurity");
    case ChainType::unblocker:
        return QStringLiteral("ChainType.unblocker");
    }
    return {};
}

} // namespace zelno
