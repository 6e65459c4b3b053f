#include "platform/secret_store.h"

namespace zelno {

QString textOf(const SecretStoreError& error) {
    return QStringLiteral("SecretStoreError(") + error.message + u')';
}

} // namespace zelno
