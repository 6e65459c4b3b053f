#pragma once

#include "platform/secret_store.h"

#include <QHash>

namespace zelno::test {

// In-memory secret storage for tests. With `failure` set, every operation fails with it, as a storage that is not
// there (no Secret Service) does.
class FakeSecretStore final : public SecretStore {
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString secret) override;
    QCoro::Task<Result<void>> remove(QString key) override;

    QHash<QString, QString> secrets;
    std::optional<SecretStoreError> failure;
    int writeCount = 0;
};

} // namespace zelno::test
