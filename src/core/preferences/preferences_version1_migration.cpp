/*
 * Rewrites option keys and words in the store from their old spelling to the new one. migrate()
 * works key by key: it reads the old value, maps words through one of the static tables, and
 * writes the result under the same or a new key. The tables let new words through unchanged and
 * absent keys are skipped, so a second run leaves finished entries as they are. The base class
 * helpers throw on a failed write, which stops the step at that key.
 */
#include "core/preferences/preferences_version1_migration.h"

#include <QStringList>

namespace zelno {

namespace {

// Words already in the new form, shared by the IPv6 and domain strategy tables. The order has no
// meaning, since only contains() is asked.
const QStringList& ipWords() {
    static const QStringList words{QStringLiteral("ipv4_only"), QStringLiteral("prefer_ipv4"),
                                   QStringLiteral("prefer_ipv6"), QStringLiteral("ipv6_only")};
    return words;
}

} // namespace

PreferencesVersion1Migration::PreferencesVersion1Migration(std::shared_ptr<SharedPreferences> preferences)
    : PreferencesMigrationStep(std::move(preferences), Logger::forType<PreferencesVersion1Migration>()) {}

QString PreferencesVersion1Migration::migratedServiceMode(const QString& old) {
    if (old == u"proxy" || old == u"system-proxy" || old == u"vpn")
        return old;
    if (old == u"systemProxy")
        return QStringLiteral("system-proxy");
    if (old == u"tun")
        return QStringLiteral("vpn");
    return QStringLiteral("system-proxy");
}

QString PreferencesVersion1Migration::migratedIpv6Mode(const QString& old) {
    if (ipWords().contains(old))
        return old;
    if (old == u"disable")
        return QStringLiteral("ipv4_only");
    if (old == u"enable")
        return QStringLiteral("prefer_ipv4");
    if (old == u"prefer")
        return QStringLiteral("prefer_ipv6");
    if (old == u"only")
        return QStringLiteral("ipv6_only");
    return QStringLiteral("ipv4_only");
}

QString PreferencesVersion1Migration::migratedDomainStrategy(const QString& old) {
    if (ipWords().contains(old))
        return old;
    if (old == u"preferIpv6")
        return QStringLiteral("prefer_ipv6");
    if (old == u"preferIpv4")
        return QStringLiteral("prefer_ipv4");
    if (old == u"ipv4Only")
        return QStringLiteral("ipv4_only");
    if (old == u"ipv6Only")
        return QStringLiteral("ipv6_only");
    // Unlike the other two tables, an unknown word gives an empty string here, and the caller
    // still writes it under the new key.
    return QString();
}

QCoro::Task<> PreferencesVersion1Migration::migrate() {
    if (const auto serviceMode = co_await readText(QStringLiteral("service-mode"))) {
        const QString migrated = migratedServiceMode(*serviceMode);
        m_logger.debug(QStringLiteral("changing service-mode from [") + *serviceMode + QStringLiteral("] to [") +
                       migrated + u']');
        co_await writeText(QStringLiteral("service-mode"), migrated);
    }
    if (const auto ipv6Mode = co_await readText(QStringLiteral("ipv6-mode"))) {
        const QString migrated = migratedIpv6Mode(*ipv6Mode);
        m_logger.debug(QStringLiteral("changing ipv6-mode from [") + *ipv6Mode + QStringLiteral("] to [") + migrated +
                       u']');
        co_await writeText(QStringLiteral("ipv6-mode"), migrated);
    }
    co_await renameDomainStrategy(QStringLiteral("remote-domain-dns-strategy"),
                                  QStringLiteral("remote-dns-domain-strategy"));
    co_await renameDomainStrategy(QStringLiteral("direct-domain-dns-strategy"),
                                  QStringLiteral("direct-dns-domain-strategy"));
    // The number is carried over unchanged; only the key differs. Without the old key nothing is
    // written, and an existing direct-port stays.
    if (const auto localDnsPort = co_await readInt(QStringLiteral("localDns-port"))) {
        m_logger.debug(QStringLiteral("changing [localDns-port] to [direct-port]"));
        co_await remove(QStringLiteral("localDns-port"));
        co_await writeInt(QStringLiteral("direct-port"), *localDnsPort);
    }
    // These keys have no successor. Removing one that is absent counts as success, so no check is
    // needed first.
    for (const QString& key : {QStringLiteral("execute-config-as-is"), QStringLiteral("enable-tun"),
                               QStringLiteral("set-system-proxy"), QStringLiteral("cron_profiles_update")})
        co_await remove(key);
}

// Both keys are taken by value because a reference could dangle once the coroutine suspends.
// Example: remote-domain-dns-strategy = preferIpv4 ends as remote-dns-domain-strategy =
// prefer_ipv4.
QCoro::Task<> PreferencesVersion1Migration::renameDomainStrategy(QString oldKey, QString newKey) {
    const auto strategy = co_await readText(oldKey);
    // The old key is absent or readText() dropped its value: the new key is not touched.
    if (!strategy)
        co_return;
    const QString migrated = migratedDomainStrategy(*strategy);
    m_logger.debug(QStringLiteral("changing [") + oldKey + QStringLiteral("] = [") + *strategy +
                   QStringLiteral("] to [") + newKey + QStringLiteral("] = [") + migrated + u']');
    co_await remove(oldKey);
    co_await writeText(newKey, migrated);
}

} // namespace zelno
