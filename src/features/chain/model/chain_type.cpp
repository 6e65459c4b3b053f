/*
 * Names the chain types and relates them to the chain status: a type is enabled exactly when the
 * status equals its own, so at most one type is enabled at a time.
 */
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

ChainStatus statusOf(ChainType type) {
    return type == ChainType::extraSecurity ? ChainStatus::extraSecurity : ChainStatus::unblocker;
}

bool isEnable(ChainType type, ChainStatus status) {
    return status == statusOf(type);
}

bool isDisable(ChainType type, ChainStatus status) {
    return !isEnable(type, status);
}

} // namespace zelno
