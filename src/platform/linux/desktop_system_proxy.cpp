/*
 * Saves, points and restores the proxy settings of GNOME, by running gsettings, and of KDE, by
 * editing kioslaverc. What read() returns is the JSON that restore() takes back, with one object
 * per desktop found. point() writes the texts that gnomeTargets() and kdeTargets() build, and
 * restore() builds them again to tell which current values still come from a point. The key tables
 * fix the order of those arrays, so an index means the same key in all of them. A failure on GNOME
 * does not keep KDE from being handled, and the first error is the one reported.
 */
#include "platform/linux/desktop_system_proxy.h"

#include "platform/save_file_atomically.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <chrono>
#include <qcoro/qcoroprocess.h>

namespace zelno {

namespace {

// Bounds the wait for one command to end, not a whole operation: a read can run eight commands in
// a row.
constexpr std::chrono::seconds kCommandLimit{5};

// One gsettings key. In the table below each address is a host directly followed by its port,
// which restore() relies on when it steps through the pairs.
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

// ProxyType has to stay at index 0: restore() treats the entries from 1 on as addresses and
// decides about index 0 after them.
constexpr std::array<const char*, 4> kKdeKeys{"ProxyType", "httpProxy", "httpsProxy", "socksProxy"};

const QString kKdeGroup = QStringLiteral("Proxy Settings");
const QString kGnomeSaved = QStringLiteral("gnome");
const QString kKdeSaved = QStringLiteral("kde");

// The name under which a value is saved, e.g. "org.gnome.system.proxy.http/host". The schema is
// part of it because "host" and "port" occur in three schemas.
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
    // An index of 0 means nothing stands before the "=", and -1 means there is none. A
    // commented-out "#httpProxy=x" has no key either, so it is neither read nor replaced.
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

// What a point at host:port sets each GNOME key to, in the order of kGnomeKeys.
std::array<QString, kGnomeKeys.size()> gnomeTargets(const QString& host, quint16 port) {
    const QString address = gvariantString(host);
    const QString portText = QString::number(port);
    return {gvariantString(QStringLiteral("manual")), address, portText, address, portText, address, portText};
}

// What a point at host:port sets each KDE key to, in the order of kKdeKeys.
std::array<std::pair<QString, QString>, kKdeKeys.size()> kdeTargets(const QString& host, quint16 port) {
    const QString hostAndPort = host + u' ' + QString::number(port);
    return {{{QStringLiteral("ProxyType"), QStringLiteral("1")},
             {QStringLiteral("httpProxy"), QStringLiteral("http://") + hostAndPort},
             {QStringLiteral("httpsProxy"), QStringLiteral("http://") + hostAndPort},
             {QStringLiteral("socksProxy"), QStringLiteral("socks://") + hostAndPort}}};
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
        // The process object is a local, so the killed program is waited for before that object
        // goes away.
        process.kill();
        process.waitForFinished();
        co_return std::nullopt;
    }
    // The exit code means nothing after a crash; -1 makes the callers' checks for 0 fail.
    co_return CommandResult{.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                            .output = QString::fromUtf8(process.readAllStandardOutput())};
}

DesktopSystemProxy::Setup DesktopSystemProxy::setupFromEnvironment() {
    // findExecutable() returns an empty path when there is no gsettings, and that turns the GNOME
    // side off. XDG_CURRENT_DESKTOP can list several names parted by colons, hence the search
    // within it instead of a comparison.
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
        // The value is everything after the first "=", blanks included, while the key is compared
        // trimmed.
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
        // Entries that are all removals have nothing to remove without the group, so no empty
        // group is added for them.
        if (std::ranges::none_of(entries, [](const auto& entry) { return entry.second.has_value(); }))
            return text;
        // A text ending in a line break splits into a last, empty piece. Dropping it before adding
        // the separator leaves exactly one blank line: "[A]\nx=1\n" goes on as "[A]\nx=1\n\n[Proxy
        // Settings]\n".
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines << QString();
        lines << u'[' + group + u']';
        // An empty range right behind the new header, so the entries are inserted there. The empty
        // line added next lies outside it and becomes the final line break.
        range = std::pair{lines.size(), lines.size()};
        lines << QString();
    }
    // Half-open bounds of the group's lines. Each removal or insertion below moves `end` along, or
    // the search for the next key would run into the following group or miss the last line.
    auto [first, end] = *range;
    for (const auto& [key, value] : entries) {
        qsizetype found = -1;
        for (qsizetype index = first; index < end; ++index) {
            if (keyOf(lines[index]) == key)
                found = index;
        }
        if (found >= 0 && value) {
            // Replaced where it stands, so the order of the group's lines does not change.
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
    // "gsettings writable" prints true or false and fails for an unknown schema. A desktop without
    // the proxy schema and one whose mode key is locked both count as having no GNOME settings to
    // handle.
    const QStringList arguments{QStringLiteral("writable"), QLatin1String(kGnomeKeys[0].schema),
                                QLatin1String(kGnomeKeys[0].key)};
    auto running = m_setup.run(m_setup.gsettings, arguments);
    const auto writable = co_await std::move(running);
    co_return writable && writable->exitCode == 0 && writable->output.trimmed() == u"true";
}

bool DesktopSystemProxy::hasKde() const {
    // In a KDE session the file may not exist yet; setKde() then creates it. Outside of one, only
    // an existing file is used.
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
            // One unreadable key discards all of GNOME's values, so a saved object holds either
            // the seven keys or none, not a partial state.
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
            // An absent key is saved as null, which tells restore() to remove the line instead of
            // giving it a value.
            kde.insert(QLatin1String(key), value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
        }
        saved.insert(kKdeSaved, kde);
    }
    // Nothing at all, rather than an empty object, when neither desktop's settings were found.
    co_return saved.isEmpty() ? std::nullopt : std::optional(saved);
}

QCoro::Task<std::expected<void, QString>> DesktopSystemProxy::point(QString host, quint16 port) {
    std::expected<void, QString> result;
    if (co_await hasGnome()) {
        const auto targets = gnomeTargets(host, port);
        std::vector<std::pair<int, QString>> values;
        for (int index = 1; index < static_cast<int>(targets.size()); ++index)
            values.emplace_back(index, targets[static_cast<std::size_t>(index)]);
        values.emplace_back(0, targets[0]);
        auto setting = setGnome(std::move(values));
        result = co_await std::move(setting);
    }
    if (hasKde()) {
        std::vector<std::pair<QString, std::optional<QString>>> entries;
        // Every target has a value, so a point only replaces or adds lines and removes none.
        for (const auto& [key, value] : kdeTargets(host, port))
            entries.emplace_back(key, value);
        auto kde = setKde(entries);
        // The KDE error is reported only if GNOME had none.
        if (result && !kde)
            result = std::move(kde);
    }
    co_return result;
}

QCoro::Task<std::optional<std::vector<QString>>> DesktopSystemProxy::gnomeValues() {
    std::vector<QString> values;
    for (const GnomeKey& key : kGnomeKeys) {
        const QStringList arguments{QStringLiteral("get"), QLatin1String(key.schema), QLatin1String(key.key)};
        auto running = m_setup.run(m_setup.gsettings, arguments);
        const auto value = co_await std::move(running);
        if (!value || value->exitCode != 0)
            co_return std::nullopt;
        // Trimmed because gsettings ends its output with a line break, which would spoil the
        // comparison with gnomeTargets().
        values.push_back(value->output.trimmed());
    }
    co_return values;
}

QCoro::Task<std::expected<void, QString>> DesktopSystemProxy::restore(QJsonObject saved, QString host,
                                                                      QList<quint16> ports) {
    std::expected<void, QString> result;
    const QJsonObject gnome = saved.value(kGnomeSaved).toObject();
    if (!gnome.isEmpty() && !m_setup.gsettings.isEmpty()) {
        auto reading = gnomeValues();
        const auto current = co_await std::move(reading);
        if (!current) {
            result = std::unexpected(QStringLiteral("gsettings could not read ") + gnomeName(kGnomeKeys[0]));
        } else {
            // An address is ours while its host and port are both what a point set; the mode only while every
            // address is, or the user's own proxy would be switched off.
            const auto ours = [&](int first, int last) {
                // The whole range has to match for one and the same port. With ports 8080 and
                // 9090, an address at either is ours, but a host with port 7070 is not. An empty
                // list of ports makes nothing ours.
                return std::ranges::any_of(ports, [&](quint16 port) {
                    const auto targets = gnomeTargets(host, port);
                    for (int index = first; index <= last; ++index) {
                        const auto at = static_cast<std::size_t>(index);
                        if ((*current)[at] != targets[at])
                            return false;
                    }
                    return true;
                });
            };
            std::vector<int> keys;
            bool everyAddressOurs = true;
            // With seven keys, `first` runs through 5, 3 and 1, which covers the host and port
            // pairs (5,6), (3,4) and (1,2). If all are ours, `keys` becomes 6, 5, 4, 3, 2, 1 and
            // then 0 for the mode.
            for (int first = static_cast<int>(kGnomeKeys.size()) - 2; first >= 1; first -= 2) {
                if (ours(first, first + 1))
                    keys.insert(keys.end(), {first + 1, first});
                else
                    everyAddressOurs = false;
            }
            if (everyAddressOurs && ours(0, 0))
                keys.push_back(0);
            std::vector<std::pair<int, QString>> values;
            for (const int index : keys) {
                const QJsonValue value = gnome.value(gnomeName(kGnomeKeys[static_cast<std::size_t>(index)]));
                // A key without a saved text is left as it is.
                if (value.isString())
                    values.emplace_back(index, value.toString());
            }
            auto setting = setGnome(std::move(values));
            result = co_await std::move(setting);
        }
    }
    const QJsonValue kdeValue = saved.value(kKdeSaved);
    // What was saved decides here, not hasKde(): without a saved KDE object the file is not
    // touched.
    if (kdeValue.isObject()) {
        const QJsonObject kde = kdeValue.toObject();
        QFile file(m_setup.kioslaverc);
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        const auto ours = [&](std::size_t index) {
            const auto current = configEntry(text, kKdeGroup, QLatin1String(kKdeKeys[index]));
            // Host and port are in one value, so a single comparison per port is enough. An absent
            // key is not ours, so a line the user deleted is not brought back.
            return current && std::ranges::any_of(ports, [&](quint16 port) {
                       return *current == kdeTargets(host, port)[index].second;
                   });
        };
        std::vector<std::pair<QString, std::optional<QString>>> entries;
        bool everyAddressOurs = true;
        // Addresses first, from index 1. One that the user changed is kept, and it also keeps
        // ProxyType from being restored below.
        for (std::size_t index = 1; index < kKdeKeys.size(); ++index) {
            if (!ours(index)) {
                everyAddressOurs = false;
                continue;
            }
            const QJsonValue value = kde.value(QLatin1String(kKdeKeys[index]));
            // A saved null becomes an entry without a value, which makes withConfigEntries()
            // remove the line that the point had added.
            entries.emplace_back(QLatin1String(kKdeKeys[index]),
                                 value.isString() ? std::optional(value.toString()) : std::nullopt);
        }
        if (everyAddressOurs && ours(0)) {
            const QJsonValue value = kde.value(QLatin1String(kKdeKeys[0]));
            entries.emplace_back(QLatin1String(kKdeKeys[0]),
                                 value.isString() ? std::optional(value.toString()) : std::nullopt);
        }
        // Without this check the file would be written again even when nothing in it is ours.
        if (!entries.empty()) {
            auto restored = setKde(entries);
            if (result && !restored)
                result = std::move(restored);
        }
    }
    co_return result;
}

QCoro::Task<std::expected<void, QString>> DesktopSystemProxy::setGnome(std::vector<std::pair<int, QString>> values) {
    // Runs one "gsettings set" per pair, in the order given, and stops at the first failure
    // without undoing the earlier ones. Since point() puts the mode last, a failed address leaves
    // the mode as it was. An empty list runs nothing and succeeds.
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
    // A kioslaverc linked from elsewhere (a dotfiles folder) is written where it lives, keeping its permissions.
    const QFileInfo existing(m_setup.kioslaverc);
    const QString path = existing.exists() ? existing.canonicalFilePath() : m_setup.kioslaverc;
    QFile current(path);
    const QString text = current.open(QIODevice::ReadOnly) ? QString::fromUtf8(current.readAll()) : QString();
    current.close();
    // A file created here can be read and written by its owner only.
    const QFileDevice::Permissions mode =
        existing.exists() ? QFile::permissions(path) : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto written = saveFileAtomically(path, withConfigEntries(text, kKdeGroup, entries).toUtf8(), mode);
    if (!written)
        return std::unexpected(QStringLiteral("cannot write ") + m_setup.kioslaverc + QStringLiteral(": ") +
                               written.error());
    return {};
}

} // namespace zelno
