/*
 * Carries the whole option record to the core's JSON and back, and also gives its diagnostic text
 * and its hash. The functions list the fields by hand, so a change to the struct has to be carried
 * into them one by one. Nested records such as the TLS tricks write and read their own part, and
 * the results are placed under one key of the outer object. Enumerations travel as words: wireWord
 * writes them and the reader's word<> turns them back. No state is kept between calls.
 */
#include "singbox/model/singbox_config_option.h"

#include "core/utils/interval_in_seconds_converter.h"
#include "singbox/model/option_json_reader.h"
#include "singbox/model/record_text_form.h"

#include <QHashFunctions>

namespace zelno {

// The order of the entries is part of the result: ordered_json keeps keys as they are inserted,
// while plain nlohmann::json would sort them by name and lose the order agreed with the core.
// Texts pass through toStdString, which gives the UTF-8 that the JSON library expects.
nlohmann::ordered_json SingboxConfigOption::toJson() const {
    // The library makes an object of this list only because each entry is a pair that starts with
    // a string; a single entry of another shape would turn the whole value into an array. The
    // interval is held in microseconds, so ten minutes is 600000000 in the field and goes out as
    // 600 seconds.
    nlohmann::ordered_json json{
        {"region", region.toStdString()},
        {"balancer-strategy", wireWord(balancerStrategy)},
        {"use-xray-core-when-possible", useXrayCoreWhenPossible},
        {"execute-config-as-is", executeConfigAsIs},
        {"log-level", wireWord(logLevel)},
        {"resolve-destination", resolveDestination},
        {"ipv6-mode", wireWord(ipv6Mode)},
        {"remote-dns-address", remoteDnsAddress.toStdString()},
        {"remote-dns-domain-strategy", wireWord(remoteDnsDomainStrategy)},
        {"direct-dns-address", directDnsAddress.toStdString()},
        {"direct-dns-domain-strategy", wireWord(directDnsDomainStrategy)},
        {"mixed-port", mixedPort},
        {"tproxy-port", tproxyPort},
        {"direct-port", directPort},
        {"redirect-port", redirectPort},
        {"enable-mixed-port", enableMixedPort},
        {"enable-tproxy-port", enableTproxyPort},
        {"enable-direct-port", enableDirectPort},
        {"enable-redirect-port", enableRedirectPort},
        {"tun-implementation", wireWord(tunImplementation)},
        {"mtu", mtu},
        {"strict-route", strictRoute},
        {"connection-test-url", connectionTestUrl.toStdString()},
        {"url-test-interval", IntervalInSecondsConverter::toJson(urlTestInterval)},
        {"enable-clash-api", enableClashApi},
        {"clash-api-port", clashApiPort},
        {"enable-tun", enableTun},
        {"set-system-proxy", setSystemProxy},
        {"allow-connection-from-lan", allowConnectionFromLan},
        {"lan-sharing-password", lanSharingPassword.toStdString()},
        {"enable-fake-dns", enableFakeDns},
        {"independent-dns-cache", independentDnsCache},
        {"route-rule", routeRule.json()},
        {"tls-tricks", tlsTricks.toJson()},
        {"chain-status", wireWord(chainStatus)},
        {"extra-security", extraSecurity.toJson()},
        {"unblocker", unblocker.toJson()},
    };
    // Added after the fixed keys because it is the struct's last field and may be missing. With
    // "exclude" the object ends in "per-app-proxy-mode": "exclude"; with an empty text it ends at
    // "unblocker". An empty string must not be sent in its place, since the key is meant to be
    // absent while the mode is off.
    if (!perAppProxyMode.isEmpty())
        json["per-app-proxy-mode"] = perAppProxyMode.toStdString();
    return json;
}

// The lambda returns a plain record and has no error path of its own; decode runs it and supplies
// the std::expected, so callers get either a complete record or an error text, never a half-filled
// one.
std::expected<SingboxConfigOption, QString> SingboxConfigOption::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxConfigOption>(json, [](const OptionJsonReader& read) {
        // Designated initialisers have to follow the order in which the struct declares its
        // fields, and a braced list is evaluated from left to right, so the keys are also read in
        // that order. A field left out here would still compile and silently be empty, zero or
        // false. The per-app mode is the one text read as nullable: when there is none, value_or
        // turns it into the empty string that toJson leaves out.
        return SingboxConfigOption{
            .region = read.text("region"),
            .balancerStrategy = read.word<BalancerStrategy>("balancer-strategy"),
            .useXrayCoreWhenPossible = read.boolean("use-xray-core-when-possible"),
            .executeConfigAsIs = read.boolean("execute-config-as-is"),
            .logLevel = read.word<LogLevel>("log-level"),
            .resolveDestination = read.boolean("resolve-destination"),
            .ipv6Mode = read.word<IPv6Mode>("ipv6-mode"),
            .remoteDnsAddress = read.text("remote-dns-address"),
            .remoteDnsDomainStrategy = read.word<DomainStrategy>("remote-dns-domain-strategy"),
            .directDnsAddress = read.text("direct-dns-address"),
            .directDnsDomainStrategy = read.word<DomainStrategy>("direct-dns-domain-strategy"),
            .mixedPort = read.integer("mixed-port"),
            .tproxyPort = read.integer("tproxy-port"),
            .directPort = read.integer("direct-port"),
            .redirectPort = read.integer("redirect-port"),
            .enableMixedPort = read.boolean("enable-mixed-port"),
            .enableTproxyPort = read.boolean("enable-tproxy-port"),
            .enableDirectPort = read.boolean("enable-direct-port"),
            .enableRedirectPort = read.boolean("enable-redirect-port"),
            .tunImplementation = read.word<TunImplementation>("tun-implementation"),
            .mtu = read.integer("mtu"),
            .strictRoute = read.boolean("strict-route"),
            .connectionTestUrl = read.text("connection-test-url"),
            .urlTestInterval = read.seconds("url-test-interval"),
            .enableClashApi = read.boolean("enable-clash-api"),
            .clashApiPort = read.integer("clash-api-port"),
            .enableTun = read.boolean("enable-tun"),
            .setSystemProxy = read.boolean("set-system-proxy"),
            .allowConnectionFromLan = read.boolean("allow-connection-from-lan"),
            .lanSharingPassword = read.text("lan-sharing-password"),
            .enableFakeDns = read.boolean("enable-fake-dns"),
            .independentDnsCache = read.boolean("independent-dns-cache"),
            .routeRule = read.map("route-rule"),
            .tlsTricks = read.record<SingboxTlsTricks>("tls-tricks"),
            .chainStatus = read.word<ChainStatus>("chain-status"),
            .extraSecurity = read.record<SingboxExtraSecurityOption>("extra-security"),
            .unblocker = read.record<SingboxUnblockerOption>("unblocker"),
            .perAppProxyMode = read.nullableText("per-app-proxy-mode").value_or(QString()),
        };
    });
}

// Meant for reading, not for parsing back: it uses the C++ field names, not the kebab-case keys of
// the JSON. The call to secret gets only the field's name, so the LAN-sharing password never
// enters the builder and cannot reach the text. Keep it that way if the chain is rearranged.
QString textOf(const SingboxConfigOption& option) {
    return RecordTextForm(u"SingboxConfigOption")
        .field(u"region", option.region)
        .field(u"balancerStrategy", option.balancerStrategy)
        .field(u"useXrayCoreWhenPossible", option.useXrayCoreWhenPossible)
        .field(u"executeConfigAsIs", option.executeConfigAsIs)
        .field(u"logLevel", option.logLevel)
        .field(u"resolveDestination", option.resolveDestination)
        .field(u"ipv6Mode", option.ipv6Mode)
        .field(u"remoteDnsAddress", option.remoteDnsAddress)
        .field(u"remoteDnsDomainStrategy", option.remoteDnsDomainStrategy)
        .field(u"directDnsAddress", option.directDnsAddress)
        .field(u"directDnsDomainStrategy", option.directDnsDomainStrategy)
        .field(u"mixedPort", option.mixedPort)
        .field(u"tproxyPort", option.tproxyPort)
        .field(u"directPort", option.directPort)
        .field(u"redirectPort", option.redirectPort)
        .field(u"enableMixedPort", option.enableMixedPort)
        .field(u"enableTproxyPort", option.enableTproxyPort)
        .field(u"enableDirectPort", option.enableDirectPort)
        .field(u"enableRedirectPort", option.enableRedirectPort)
        .field(u"tunImplementation", option.tunImplementation)
        .field(u"mtu", option.mtu)
        .field(u"strictRoute", option.strictRoute)
        .field(u"connectionTestUrl", option.connectionTestUrl)
        .field(u"urlTestInterval", option.urlTestInterval)
        .field(u"enableClashApi", option.enableClashApi)
        .field(u"clashApiPort", option.clashApiPort)
        .field(u"enableTun", option.enableTun)
        .field(u"setSystemProxy", option.setSystemProxy)
        .field(u"allowConnectionFromLan", option.allowConnectionFromLan)
        .secret(u"lanSharingPassword")
        .field(u"enableFakeDns", option.enableFakeDns)
        .field(u"independentDnsCache", option.independentDnsCache)
        .field(u"routeRule", option.routeRule)
        .field(u"tlsTricks", option.tlsTricks)
        .field(u"chainStatus", option.chainStatus)
        .field(u"extraSecurity", option.extraSecurity)
        .field(u"unblocker", option.unblocker)
        .finish();
}

// Has to agree with the defaulted operator==: records that compare equal must hash equal for the
// same seed, or lookups in a QHash or QSet would miss them. It may therefore draw only on what
// equality compares.
std::size_t qHash(const SingboxConfigOption& option, std::size_t seed) {
    // The fields are hashed in two batches. The result of this one replaces the seed, so it must
    // be computed first.
    seed = qHashMulti(seed, option.region, static_cast<int>(option.balancerStrategy), option.useXrayCoreWhenPossible,
                      option.executeConfigAsIs, static_cast<int>(option.logLevel), option.resolveDestination,
                      static_cast<int>(option.ipv6Mode), option.remoteDnsAddress,
                      static_cast<int>(option.remoteDnsDomainStrategy), option.directDnsAddress,
                      static_cast<int>(option.directDnsDomainStrategy), option.mixedPort, option.tproxyPort,
                      option.directPort, option.redirectPort, option.enableMixedPort, option.enableTproxyPort,
                      option.enableDirectPort, option.enableRedirectPort, static_cast<int>(option.tunImplementation));
    // Starts from the first batch's result, which is how the earlier fields still count in the
    // final value; passing the caller's original seed here would drop them. The interval goes in
    // as its full microsecond count, the same precision that operator== compares. Nested records
    // are hashed by their own qHash overloads.
    return qHashMulti(seed, option.mtu, option.strictRoute, option.connectionTestUrl, option.urlTestInterval.count(),
                      option.enableClashApi, option.clashApiPort, option.enableTun, option.setSystemProxy,
                      option.allowConnectionFromLan, option.lanSharingPassword, option.enableFakeDns,
                      option.independentDnsCache, option.routeRule, option.tlsTricks,
                      static_cast<int>(option.chainStatus), option.extraSecurity, option.unblocker,
                      option.perAppProxyMode);
}

} // namespace zelno
