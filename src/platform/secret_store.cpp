#include "platform/secret_store.h"

namespace zelno {

QString textOf(const SecretStoreError& error) {
    return QStringLiteral("SecretStoreError(") + error.message + u')';
}

QString textOf(const std::shared_ptr<SecretStore>& store) {
    return store ? QStringLiteral("Instance of 'SecretStore'") : QStringLiteral("null");
}

} // namespace zelno
