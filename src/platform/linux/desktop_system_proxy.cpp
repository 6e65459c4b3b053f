#include "platform/linux/desktop_system_proxy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <array>
#include <chrono>
#include <qcoro/qcoroprocess.h>

namespace zelno {

namespace {

constexpr std::chrono::seconds kCommandLimit{5};

struct GnomeKey {
    const char* schema;
    const char* key;
};

// The mode comes first: a point sets it last, once the addresses are in place.
constexpr std::array<GnomeKey, 7> kGnomeKeys{{
    {"org.gnome.system.proxy", "mode"},
    {"org.gnome.system.proxy.http", "host"},
    {"org.gnome.system.proxy.http", "port"},
    {"org.gnome.system.proxy.https", "host"},
    {"org.gnome.system.proxy.https", "port"},
    {"org.gnome.system.proxy.socks", "host"},
    {"org.gnome.system.proxy.socks", "port"},
}};

constexpr std::array<const char*, 4> kKdeKeys{"ProxyType", "httpProxy", "httpsProxy", "socksProxy"};

const QString kKdeGroup = QStringLiteral("Proxy Settings");
const QString kGnomeSaved = QStringLiteral("gnome");
const QString kKdeSaved = QStringLiteral("kde");

QString gnomeName(const GnomeKey& key) {
    return QLatin1String(key.schema) + u'/' + QLatin1String(key.key);
}

// A GVariant string literal; the host is ours, an address without quotes or backslashes.
QString gvariantString(const QString& text) {
    return u'\'' + text + u'\'';
}

bool isGroupHeader(const QString& line) {
    return line.trimmed().startsWith(u'[');
}

// The key of a "key=value" line; empty for anything else.
QString keyOf(const QString& line) {
    const auto equals = line.indexOf(u'=');
    return equals <= 0 || line.trimmed().startsWith(u'#') ? QString() : line.left(equals).trimmed();
}

// The lines of `group`, from its header (excluded) to the next header or the end: [first, last).
std::optional<std::pair<qsizetype, qsizetype>> groupRange(const QStringList& lines, const QString& group) {
    const QString header = u'[' + group + u']';
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (lines[index].trimmed() != header)
            continue;
        qsizetype end = index + 1;
        while (end < lines.size() && !isGroupHeader(lines[end]))
            ++end;
        return std::pair{index + 1, end};
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<CommandResult>> runCommand(QString program, QStringList arguments) {
    QProcess process;
    auto coro = qCoro(process);
    auto starting = coro.start(program, arguments);
    if (!co_await std::move(starting))
        co_return std::nullopt;
    auto finishing = coro.waitForFinished(kCommandLimit);
    if (!co_await std::move(finishing)) {
        process.kill();
        process.waitForFinished();
        co_return std::nullopt;
    }
    co_return CommandResult{.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                            .output = QString::fromUtf8(process.readAllStandardOutput())};
}

DesktopSystemProxy::Setup DesktopSystemProxy::setupFromEnvironment() {
    return Setup{
        .gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings")),
        .kioslaverc = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                          .filePath(QStringLiteral("kioslaverc")),
        .kdeSession = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QStringLiteral("KDE"), Qt::CaseInsensitive),
    };
}

std::optional<QString> DesktopSystemProxy::configEntry(const QString& text, const QString& group, const QString& key) {
    const QStringList lines = text.split(u'\n');
    const auto range = groupRange(lines, group);
    if (!range)
        return std::nullopt;
    for (qsizetype index = range->first; index < range->second; ++index) {
        if (keyOf(lines[index]) == key)
            return lines[index].mid(lines[index].indexOf(u'=') + 1);
    }
    return std::nullopt;
}

QString DesktopSystemProxy::withConfigEntries(const QString& text, const QString& group,
                                              const std::vector<std::pair<QString, std::optional<QString>>>& entries) {
    QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    auto range = groupRange(lines, group);
    if (!range) {
        if (std::ranges::none_of(entries, [](const auto& entry) { return entry.second.has_value(); }))
            return text;
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines << QString();
        lines << u'[' + group + u']';
        range = std::pair{lines.size(), lines.size()};
        lines << QString();
    }
    auto [first, end] = *range;
    for (const auto& [key, value] : entries) {
        qsizetype found = -1;
        for (qsizetype index = first; index < end; ++index) {
            if (keyOf(lines[index]) == key)
                found = index;
        }
        if (found >= 0 && value) {
            lines[found] = key + u'=' + *value;
        } else if (found >= 0) {
            lines.removeAt(found);
            --end;
        } else if (value) {
            // After the group's last entry, before the blank lines that part it from the next group.
            qsizetype at = end;
            while (at > first && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, key + u'=' + *value);
            ++end;
        }
    }
    return lines.join(u'\n');
}

DesktopSystemProxy::DesktopSystemProxy(Setup setup)
    : m_setup(std::move(setup)) {}

QCoro::Task<bool> DesktopSystemProxy::hasGnome() {
    if (m_setup.gsettings.isEmpty())
        co_return false;
    const QStringList arguments{QStringLiteral("writable"), QLatin1String(kGnomeKeys[0].schema),
                                QLatin1String(kGnomeKeys[0].key)};
    auto running = m_setup.run(m_setup.gsettings, arguments);
    const auto writable = co_await std::move(running);
    co_return writable && writable->exitCode == 0 && writable->output.trimmed() == u"true";
}

bool DesktopSystemProxy::hasKde() const {
    return !m_setup.kioslaverc.isEmpty() && (m_setup.kdeSession || QFileInfo::exists(m_setup.kioslaverc));
}

QCoro::Task<std::optional<QJsonObject>> DesktopSystemProxy::read() {
    QJsonObject saved;
    if (co_await hasGnome()) {
        QJsonObject gnome;
        for (const GnomeKey& key : kGnomeKeys) {
            const QStringList arguments{QStringLiteral("get"), QLatin1String(key.schema), QLatin1String(key.key)};
            auto running = m_setup.run(m_setup.gsettings, arguments);
            const auto value = co_await std::move(running);
            if (!value || value->exitCode != 0) {
                gnome = {};
                break;
            }
            gnome.insert(gnomeName(key), value->output.trimmed());
        }
        if (!gnome.isEmpty())
            saved.insert(kGnomeSaved, gnome);
    }
    if (hasKde()) {
        QFile file(m_setup.kioslaverc);
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        QJsonObject kde;
        for (const char* key : kKdeKeys) {
            const auto value = configEntry(text, kKdeGroup, QLatin1String(key));
            kde.insert(QLatin1String(key), value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
        }
        saved.insert(kKdeSaved, kde);
    }
    co_return saved.isEmpty() ? std::nullopt : std::optional(saved);
}

QCoro::Task<std::expected<void, QString>> DesktopSystemProxy::point(QString host, quint16 port) {
    const QString portText = QString::number(port);
    std::expected<void, QString> result;
    if (co_await hasGnome()) {
        const QString address = gvariantString(host);
        std::vector<std::pair<int, QString>> values{{1, address},
                                                    {2, portText},
                                                    {3, address},
                                                    {4, portText},
                                                    {5, address},
                                                    {6, portText},
                                                    {0, gvariantString(QStringLiteral("manual"))}};
        auto setting = setGnome(std::move(values));
        result = co_await std::move(setting);
    }
    if (hasKde()) {
        const QString hostAndPort = host + u' ' + portText;
        auto kde = setKde({{QStringLiteral("ProxyType"), QStringLiteral("1")},
                           {QStringLiteral("httpProxy"), QStringLiteral("http://") + hostAndPort},
                           {QStringLiteral("httpsProxy"), QStringLiteral("http://") + hostAndPort},
                           {QStringLiteral("socksProxy"), QStringLiteral("socks://") + hostAndPort}});
        if (result && !kde)
            result = std::move(kde);
    }
    co_return result;
}

QCoro::Task<std::expected<void, QString>> DesktopSystemProxy::restore(QJsonObject saved) {
    std::expected<void, QString> result;
    const QJsonObject gnome = saved.value(kGnomeSaved).toObject();
    if (!gnome.isEmpty() && !m_setup.gsettings.isEmpty()) {
        // Only the keys this class sets, each back to the value it had.
        std::vector<std::pair<int, QString>> values;
        for (int index = static_cast<int>(kGnomeKeys.size()) - 1; index >= 0; --index) {
            const QJsonValue value = gnome.value(gnomeName(kGnomeKeys[static_cast<std::size_t>(index)]));
            if (value.isString())
                values.emplace_back(index, value.toString());
        }
        auto setting = setGnome(std::move(values));
        result = co_await std::move(setting);
    }
    const QJsonValue kdeValue = saved.value(kKdeSaved);
    if (kdeValue.isObject()) {
        const QJsonObject kde = kdeValue.toObject();
        std::vector<std::pair<QString, std::optional<QString>>> entries;
        for (const char* key : kKdeKeys) {
            const QJsonValue value = kde.value(QLatin1String(key));
            entries.emplace_back(QLatin1String(key), value.isString() ? std::optional(value.toString()) : std::nullopt);
        }
        auto restored = setKde(entries);
        if (result && !restored)
            result = std::move(restored);
    }
    co_return result;
}

QCoro::Task<std::expected<void, QString>> DesktopSystemProxy::setGnome(std::vector<std::pair<int, QString>> values) {
    for (const auto& [index, value] : values) {
        const GnomeKey& key = kGnomeKeys[static_cast<std::size_t>(index)];
        const QStringList arguments{QStringLiteral("set"), QLatin1String(key.schema), QLatin1String(key.key), value};
        auto running = m_setup.run(m_setup.gsettings, arguments);
        const auto set = co_await std::move(running);
        if (!set || set->exitCode != 0)
            co_return std::unexpected(QStringLiteral("gsettings could not set ") + gnomeName(key));
    }
    co_return {};
}

std::expected<void, QString>
DesktopSystemProxy::setKde(const std::vector<std::pair<QString, std::optional<QString>>>& entries) {
    QFile current(m_setup.kioslaverc);
    const QString text = current.open(QIODevice::ReadOnly) ? QString::fromUtf8(current.readAll()) : QString();
    current.close();
    QDir().mkpath(QFileInfo(m_setup.kioslaverc).absolutePath());
    QSaveFile file(m_setup.kioslaverc);
    if (!file.open(QIODevice::WriteOnly) || file.write(withConfigEntries(text, kKdeGroup, entries).toUtf8()) < 0 ||
        !file.commit())
        return std::unexpected(QStringLiteral("cannot write ") + m_setup.kioslaverc + QStringLiteral(": ") +
                               file.errorString());
    return {};
}

} // namespace zelno
