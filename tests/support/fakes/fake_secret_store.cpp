/*
 * Keeps secrets in a hash and answers from it without waiting on anything. The failure check comes
 * first, so a failing write or remove leaves secrets and writeCount as they were.
 */
#include "fakes/fake_secret_store.h"

namespace zelno::test {

QCoro::Task<SecretStore::Result<std::optional<QString>>> FakeSecretStore::read(QString key) {
    if (failure)
        co_return std::unexpected(*failure);
    // A key that is not there is a success holding nullopt, not an error.
    const auto found = secrets.constFind(key);
    co_return found == secrets.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<SecretStore::Result<void>> FakeSecretStore::write(QString key, QString secret) {
    if (failure)
        co_return std::unexpected(*failure);
    ++writeCount;
    secrets.insert(key, secret);
    co_return Result<void>();
}

QCoro::Task<SecretStore::Result<void>> FakeSecretStore::remove(QString key) {
    if (failure)
        co_return std::unexpected(*failure);
    secrets.remove(key);
    co_return Result<void>();
}

} // namespace zelno::test
