/*
 * Holds the preferences as one JSON object in memory and saves the whole file when something
 * changes. open() reads the file on the I/O thread and loads the secrets; after that, getters
 * answer from m_data, while setters pass a JSON value through change() and m_writes to commit().
 * The secret methods combine this file with SecretPreferences and move plain values out of the
 * file where a secret storage exists. openSharedPreferences() serves the provider and tries once
 * more with the file set aside when opening fails.
 */
#include "core/preferences/shared_preferences.h"

#include "core/directories/app_directories.h"
#include "core/preferences/background_io.h"
#include "core/utils/bounded_json.h"
#include "platform/atomic_file.h"
#include "platform/save_file_atomically.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace zelno {

namespace {

// The numbers are positions among the alternatives of PreferenceValue, so reordering that type
// calls for the same change here. The words have to match kindNameOf(), which names the requested
// type in the same message.
const char* kindName(const PreferenceValue& value) {
    switch (value.index()) {
    case 0:
        return "bool";
    case 1:
        return "int";
    case 2:
        return "double";
    default:
        return "String";
    }
}

template <typename T> constexpr const char* kindNameOf() {
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, qint64>)
        return "int";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else
        return "String";
}

// A larger file is not read: it is set aside as unreadable. Preferences are a few kilobytes.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

nlohmann::ordered_json readStoreFile(const QString& filePath) {
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        throw std::runtime_error("cannot create the directory of " + filePath.toStdString());
    // Writes that a killed run left unfinished; one instance runs, so none of them is still being written.
    AtomicFile::removeLeftoversOf(filePath);
    QFile file(filePath);
    if (!file.exists())
        return nlohmann::ordered_json::object();
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + filePath.toStdString() + ": " + file.errorString().toStdString());
    // Read to its size: a read of the most allowed would take that much memory whatever the file holds.
    const QByteArray bytes = file.read(std::min(file.size(), kMaxFileBytes) + 1);
    // The one extra byte reveals a file over the limit: a file of 10 bytes is read with a request
    // for 11, but one of 5000000 bytes with a request for 4194305, which exceeds 4194304.
    if (bytes.size() > kMaxFileBytes)
        throw std::runtime_error("unreadable preference file: larger than " + std::to_string(kMaxFileBytes) + " bytes");
    // An empty or blank file counts as an empty store, not as damage, so it is not set aside.
    if (bytes.trimmed().isEmpty())
        return nlohmann::ordered_json::object();
    auto data = parseBoundedJson<nlohmann::ordered_json>(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!data)
        throw std::runtime_error("unreadable preference file: invalid JSON " + data.error());
    if (!data->is_object())
        throw std::runtime_error("unreadable preference file: no JSON object");
    return std::move(*data);
}

} // namespace

QString preferenceKindName(const PreferenceValue& value) {
    return QString::fromLatin1(kindName(value));
}

QString SharedPreferences::filePathIn(const QString& directory) {
    return QDir(directory).filePath(fileName.toString());
}

SharedPreferences::SharedPreferences(QString filePath, nlohmann::ordered_json data,
                                     std::shared_ptr<SecretPreferences> secrets)
    : m_filePath(std::move(filePath))
    , m_data(std::move(data))
    , m_secrets(std::move(secrets)) {}

QCoro::Task<std::shared_ptr<SharedPreferences>> SharedPreferences::open(QString filePath,
                                                                        std::shared_ptr<SecretStore> secretStore) {
    // Tasks are made before awaiting: GCC 12 destroys a lambda argument inside a co_await expression twice.
    auto reading = onIoThread<nlohmann::ordered_json>([filePath] { return readStoreFile(filePath); });
    nlohmann::ordered_json data = co_await std::move(reading);
    auto secrets = co_await SecretPreferences::load(std::move(secretStore));
    co_return std::make_shared<SharedPreferences>(filePath, std::move(data), std::move(secrets));
}

bool SharedPreferences::setAside(const QString& filePath) {
    if (!QFile::exists(filePath))
        return true;
    const QString badPath = filePath + QStringLiteral(".bad");
    // QFile::rename() does not overwrite, so an earlier .bad file has to go first; only the latest
    // one is kept.
    QFile::remove(badPath);
    return QFile::rename(filePath, badPath);
}

bool SharedPreferences::contains(const QString& key) const {
    return m_data.contains(key.toStdString());
}

std::optional<PreferenceValue> SharedPreferences::get(const QString& key) const {
    const auto found = m_data.find(key.toStdString());
    if (found == m_data.end())
        return std::nullopt;
    switch (found->type()) {
    case nlohmann::json::value_t::boolean:
        return found->get<bool>();
    // setInt() puts a signed number in memory, while nlohmann's parser gives a non-negative one
    // from the file as unsigned: 5 is number_integer until the next start and number_unsigned
    // afterwards. Both have to read as qint64.
    case nlohmann::json::value_t::number_integer:
        return found->get<qint64>();
    case nlohmann::json::value_t::number_unsigned:
        if (found->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw PreferenceTypeError("integer out of range: " + found->dump());
        return found->get<qint64>();
    case nlohmann::json::value_t::number_float:
        return found->get<double>();
    case nlohmann::json::value_t::string:
        return QString::fromStdString(found->get<std::string>());
    // Null, arrays and objects land here. contains() still reports such a key, and a change to
    // another key writes it back untouched.
    default:
        throw PreferenceTypeError(std::string("unsupported stored value of type '") + found->type_name() + "'");
    }
}

template <typename T> std::optional<T> SharedPreferences::getAs(const QString& key) const {
    const auto value = get(key);
    if (!value)
        return std::nullopt;
    // Kinds are not converted: a stored 5 read through getDouble() throws "type 'int' is not a
    // subtype of type 'double'". An absent key gives nullopt instead.
    if (const T* typed = std::get_if<T>(&*value))
        return *typed;
    throw PreferenceTypeError(std::string("type '") + kindName(*value) + "' is not a subtype of type '" +
                              kindNameOf<T>() + "'");
}

std::optional<QString> SharedPreferences::getString(const QString& key) const {
    return getAs<QString>(key);
}

std::optional<bool> SharedPreferences::getBool(const QString& key) const {
    return getAs<bool>(key);
}

std::optional<qint64> SharedPreferences::getInt(const QString& key) const {
    return getAs<qint64>(key);
}

std::optional<double> SharedPreferences::getDouble(const QString& key) const {
    return getAs<double>(key);
}

QCoro::Task<bool> SharedPreferences::setString(QString key, QString value) {
    return change(std::move(key), nlohmann::ordered_json(value.toStdString()));
}

QCoro::Task<bool> SharedPreferences::setBool(QString key, bool value) {
    return change(std::move(key), nlohmann::ordered_json(value));
}

QCoro::Task<bool> SharedPreferences::setInt(QString key, qint64 value) {
    return change(std::move(key), nlohmann::ordered_json(value));
}

QCoro::Task<bool> SharedPreferences::setDouble(QString key, double value) {
    // JSON has no form for these; they would come back as null.
    if (!std::isfinite(value))
        throw std::invalid_argument("not a finite number: " + std::to_string(value));
    return change(std::move(key), nlohmann::ordered_json(value));
}

QCoro::Task<bool> SharedPreferences::remove(QString key) {
    return change(std::move(key), std::nullopt);
}

QCoro::Task<> SharedPreferences::flush() {
    // An empty task takes its place behind the changes already queued, so awaiting it waits for
    // them.
    auto turn = m_writes.run([]() -> QCoro::Task<bool> { co_return true; });
    co_await std::move(turn);
}

QCoro::Task<bool> SharedPreferences::change(QString key, std::optional<nlohmann::ordered_json> value) {
    auto self = shared_from_this();
    auto turn = m_writes.run([self, key, value] { return self->commit(key, value); });
    co_return co_await std::move(turn);
}

QCoro::Task<bool> SharedPreferences::commit(QString key, std::optional<nlohmann::ordered_json> value) {
    auto self = shared_from_this();
    const std::string name = key.toStdString();
    // A failed save drops this copy, so getters go on giving the old value that the file still
    // holds. The copy would also overwrite a change made during the save, which is why commit()
    // runs only through m_writes.
    nlohmann::ordered_json next = m_data;
    if (value)
        next[name] = std::move(*value);
    else if (next.erase(name) == 0)
        co_return true;
    const QByteArray bytes = QByteArray::fromStdString(next.dump());
    // Path and bytes are copied into the lambda, so the other thread does not touch this object.
    // Only the owner gets access to the file, which can still hold secrets in plain text.
    auto writing = onIoThread<std::expected<void, QString>>([path = m_filePath, bytes] {
        return saveFileAtomically(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    const auto written = co_await std::move(writing);
    if (!written) {
        m_logger.warning(QStringLiteral("error writing preferences [") + key + u']', written.error());
        co_return false;
    }
    m_data = std::move(next);
    co_return true;
}

std::optional<QString> SharedPreferences::readSecret(const QString& key) {
    // The secret storage wins over the file. A copy left in the file is no longer needed, so it is
    // deleted without being copied.
    if (auto secret = m_secrets->value(key)) {
        if (contains(key))
            moveOutOfFile(key, std::nullopt);
        return secret;
    }
    // The caller gets the plain value at once; a move to the secret storage, if there is one, runs
    // on its own.
    auto plain = getString(key);
    if (plain)
        moveOutOfFile(key, *plain);
    return plain;
}

void SharedPreferences::moveOutOfFile(const QString& key, std::optional<QString> plainValue) {
    if (m_moving.contains(key))
        return;
    if (!m_secrets->persistent()) {
        // Without a secret storage the file is left as it is: removing the value would lose it for good.
        if (plainValue)
            m_secrets->warnNotPersistent(key, QStringLiteral("is left in the preference file"));
        return;
    }
    m_moving.insert(key);
    // The lambda captures nothing and takes everything as parameters: those are kept in the
    // coroutine frame, while captures would die with the lambda at the end of this statement.
    // Nobody awaits the task, so self keeps the object alive.
    [](std::shared_ptr<SharedPreferences> self, QString key, std::optional<QString> plainValue) -> QCoro::Task<> {
        bool secured = true;
        if (plainValue)
            secured = co_await self->m_secrets->write(key, *plainValue);
        // The file's copy goes only after the secret storage took the value or was known to have
        // it; if the write returned false, the next readSecret() tries again.
        if (secured)
            co_await self->remove(key);
        self->m_moving.remove(key);
    }(shared_from_this(), key, std::move(plainValue));
}

QCoro::Task<bool> SharedPreferences::writeSecret(QString key, QString value) {
    auto self = shared_from_this();
    if (!co_await m_secrets->write(key, value))
        co_return false;
    // The answer covers the secret storage alone. A plain copy that could not be removed here is
    // dropped by a later readSecret(). Without a secret storage the file's copy stays, but the
    // session's value is found first.
    if (m_secrets->persistent() && contains(key))
        co_await remove(key);
    co_return true;
}

QCoro::Task<bool> SharedPreferences::removeSecret(QString key) {
    auto self = shared_from_this();
    // Both places are cleared, because readSecret() would otherwise fall back to the plain copy
    // and the value would return. A false from the first removal does not stop the second.
    const bool secretRemoved = co_await m_secrets->remove(key);
    if (!co_await remove(key))
        co_return false;
    co_return secretRemoved;
}

QCoro::Task<std::shared_ptr<SharedPreferences>> openSharedPreferences(Ref& ref) {
    const Logger logger(QStringLiteral("preferences"));
    logger.debug(QStringLiteral("initializing preferences"));
    std::shared_ptr<SecretStore> secretStore = ref.read(secretStoreProvider);
    const AppDirectoriesRecord directories = co_await ref.future(appDirectoriesProvider);
    const QString filePath = SharedPreferences::filePathIn(directories.baseDir);
    try {
        co_return co_await SharedPreferences::open(filePath, secretStore);
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("error initializing preferences"), QString::fromUtf8(error.what()));
    }
    // The retry stands after the try block because a catch handler cannot co_await. secretStore
    // was passed on by copy, so it is still usable here. A second failure is not caught.
    SharedPreferences::setAside(filePath);
    co_return co_await SharedPreferences::open(filePath, secretStore);
}

const FutureProvider<std::shared_ptr<SharedPreferences>> sharedPreferencesProvider("sharedPreferencesProvider",
                                                                                   openSharedPreferences);

} // namespace zelno

ZELNO_ASYNC_STATE_INSTANCES(, std::shared_ptr<zelno::SharedPreferences>)
ZELNO_FUTURE_PROVIDER_INSTANCES(, std::shared_ptr<zelno::SharedPreferences>)
