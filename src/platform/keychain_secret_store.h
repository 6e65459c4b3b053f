#pragma once

#include "platform/secret_store.h"

namespace zelno {

// Secrets in the platform's keychain through QtKeychain: the Secret Service on Linux, the Credential Manager on
// Windows. Never falls back to a plain-text file.
class KeychainSecretStore final : public SecretStore {
public:
    // `service` names the app's entries in the keychain.
    explicit KeychainSecretStore(QString service);

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString secret) override;
    QCoro::Task<Result<void>> remove(QString key) override;

private:
    QString m_service;
};

} // namespace zelno
