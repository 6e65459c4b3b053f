/*
 * Gives the one definition of the provider that the header declares `extern`, and the text form of
 * a storage error.
 */
#include "platform/secret_store.h"

namespace zelno {

const RequiredOverride<std::shared_ptr<SecretStore>> secretStoreProvider("secretStoreProvider");

QString textOf(const SecretStoreError& error) {
    return QStringLiteral("SecretStoreError(") + error.message + u')';
}

} // namespace zelno

ZELNO_STATE_INSTANCES(, std::shared_ptr<zelno::SecretStore>)
ZELNO_PROVIDER_INSTANCES(, std::shared_ptr<zelno::SecretStore>)
