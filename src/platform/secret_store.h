#pragma once

#include "state/required_override.h"

#include <QString>
#include <expected>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// Why the platform's secret storage refused an operation. Never carries a secret.
struct SecretStoreError {
    QString message;
    bool operator==(const SecretStoreError&) const = default;
};

QString textOf(const SecretStoreError& error);

// The platform's protected per-user storage for secrets (Secret Service, Credential Manager). Every operation is
// asynchronous: the storage may have to be unlocked by the user first.
class SecretStore {
public:
    template <typename T> using Result = std::expected<T, SecretStoreError>;

    virtual ~SecretStore() = default;

    // The secret stored under `key`, or none when nothing is stored there.
    virtual QCoro::Task<Result<std::optional<QString>>> read(QString key) = 0;
    virtual QCoro::Task<Result<void>> write(QString key, QString secret) = 0;
    // Succeeds also when nothing is stored under `key`.
    virtual QCoro::Task<Result<void>> remove(QString key) = 0;
};

// The app's secret storage; the app root overrides it with the platform's, tests with a fake.
ZELNO_STATE_INSTANCES(extern, std::shared_ptr<SecretStore>)
ZELNO_PROVIDER_INSTANCES(extern, std::shared_ptr<SecretStore>)

extern const RequiredOverride<std::shared_ptr<SecretStore>> secretStoreProvider;

} // namespace zelno
