/*
 * Reads, writes and removes secrets, with one QtKeychain job per call. Each method builds its job
 * as a local, lets run() start it and wait for its end, and then turns the job's error code into a
 * result.
 */
#include "platform/keychain_secret_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace zelno {

namespace {

// Jobs report through a queued signal, so awaiting it never blocks the UI thread.
QCoro::Task<> run(QKeychain::Job& job, const QString& key) {
    // By default a job deletes itself once finished. These are locals of the calling coroutine,
    // which still reads the error and the text after the wait.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

SecretStoreError errorOf(const QKeychain::Job& job) {
    return SecretStoreError{job.errorString()};
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<SecretStore::Result<std::optional<QString>>> KeychainSecretStore::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    co_await run(job, key);
    // A missing entry is a successful read with no value, so callers can tell it from a keychain
    // that failed.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        co_return std::unexpected(errorOf(job));
    co_return job.textData();
}

QCoro::Task<SecretStore::Result<void>> KeychainSecretStore::write(QString key, QString secret) {
    QKeychain::WritePasswordJob job(m_service);
    // Set before run(), which starts the job.
    job.setTextData(secret);
    co_await run(job, key);
    if (job.error() != QKeychain::NoError)
        co_return std::unexpected(errorOf(job));
    co_return Result<void>();
}

QCoro::Task<SecretStore::Result<void>> KeychainSecretStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    co_await run(job, key);
    // Removing an entry that is not there succeeds, so a removal can be repeated.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        co_return std::unexpected(errorOf(job));
    co_return Result<void>();
}

} // namespace zelno
