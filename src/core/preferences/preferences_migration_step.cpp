/*
 * Gives migration steps reads that tolerate a value of the wrong kind and writes that throw
 * instead of returning false. The readers hand such a value to drop(), which logs it and removes
 * it through the same checked remove() the steps use. A step can therefore await these helpers one
 * after another without testing for failure: the first failed write ends it.
 */
#include "core/preferences/preferences_migration_step.h"

#include <stdexcept>

namespace zelno {

namespace {

void require(bool written, const QString& key) {
    if (!written)
        throw std::runtime_error("cannot write preference [" + key.toStdString() + "]");
}

} // namespace

PreferencesMigrationStep::PreferencesMigrationStep(std::shared_ptr<SharedPreferences> preferences, Logger logger)
    : m_preferences(std::move(preferences))
    , m_logger(std::move(logger)) {}

QCoro::Task<std::optional<QString>> PreferencesMigrationStep::readText(QString key) {
    QString error;
    try {
        co_return m_preferences->getString(key);
    } catch (const PreferenceTypeError& wrongKind) {
        // A co_await is not allowed inside a catch handler, so the message is kept here and the
        // removal follows after the block.
        error = QString::fromUtf8(wrongKind.what());
    }
    co_await drop(key, error);
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> PreferencesMigrationStep::readInt(QString key) {
    QString error;
    try {
        co_return m_preferences->getInt(key);
    } catch (const PreferenceTypeError& wrongKind) {
        error = QString::fromUtf8(wrongKind.what());
    }
    co_await drop(key, error);
    co_return std::nullopt;
}

QCoro::Task<> PreferencesMigrationStep::writeText(QString key, QString value) {
    // The key is not moved into the call, because require() still needs it for the message.
    require(co_await m_preferences->setString(key, value), key);
}

QCoro::Task<> PreferencesMigrationStep::writeInt(QString key, qint64 value) {
    require(co_await m_preferences->setInt(key, value), key);
}

QCoro::Task<> PreferencesMigrationStep::remove(QString key) {
    require(co_await m_preferences->remove(key), key);
}

QCoro::Task<> PreferencesMigrationStep::drop(QString key, QString error) {
    m_logger.warning(QStringLiteral("dropping preference [") + key + QStringLiteral("]: ") + error, error);
    co_await remove(key);
}

} // namespace zelno
