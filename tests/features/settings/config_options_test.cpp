/*
 * Checks how stored preferences, running updates and routing rules end up in the assembled option
 * record. A test usually calls open(), optionally with the store's JSON text, then changes entries
 * through update() or a notifier and reads record() again. Unusable stored values give way to
 * defaults, whereas refused updates leave the previous value standing. Other tests cover the paths
 * that tie preferences to record members, the places where secrets must not appear, and the
 * repository's need for an opened store.
 */
#include "features/route_rules/data/rules_notifier.h"
#include "features/settings/data/config_option_repository.h"
#include "features/settings/data/config_options.h"
#include "settings_test_support.h"
#include "singbox/model/route_rule_codec.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using Json = nlohmann::ordered_json;
using test::defaultRecordJson;
using test::runTask;
using test::SettingsFixture;

class ConfigOptionsTest : public SettingsFixture {};

TEST_F(ConfigOptionsTest, EmptyStoreAssemblesTheDefaultRecordInKeyOrder) {
    open();
    const Json json = record().toJson();
    EXPECT_EQ(json.size(), 37u);
    // Comparing dumped text makes key order part of the check and gives a line-by-line difference
    // on failure. The 37 above counts top-level members; nested ones are covered here.
    EXPECT_EQ(json.dump(2), Json::parse(defaultRecordJson).dump(2));
}

struct StoredCase {
    const char* name;
    // The store's content as JSON text, keyed by preference name. These keys are flat, as in
    // "tls-fragment-size", and differ from the record's nested pointer
    // "/tls-tricks/fragment-size".
    const char* storeFile;
    const char* pointer;
    const char* expected;
};

void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredFormTest : public SettingsFixture, public testing::WithParamInterface<StoredCase> {};

// What a stored value makes of the record: its own value when usable, else the entry's default.
TEST_P(StoredFormTest, StoredValueReachesTheRecord) {
    open(GetParam().storeFile);
    EXPECT_EQ(record().toJson()[Json::json_pointer(GetParam().pointer)], Json::parse(GetParam().expected));
}

// Several cases come in pairs because one fallback alone could hide a mistake. An unknown
// service-mode such as "tun" must give system proxy on and TUN off, the same pair as the default
// mode. Empty text is refused for the TLS fragment size, giving 10-30, but kept for the WARP
// noise. The psiphon region is stored by name, so "unitedKingdom" becomes GB while the code "GB"
// falls back to AUTO.
INSTANTIATE_TEST_SUITE_P(
    Entries, StoredFormTest,
    testing::Values(
        StoredCase{"proxyMode", R"({"service-mode":"proxy"})", "/enable-tun", "false"},
        StoredCase{"proxyModeNoSystemProxy", R"({"service-mode":"proxy"})", "/set-system-proxy", "false"},
        StoredCase{"vpnKeyIsTun", R"({"service-mode":"vpn"})", "/enable-tun", "true"},
        StoredCase{"vpnKeyNoSystemProxy", R"({"service-mode":"vpn"})", "/set-system-proxy", "false"},
        StoredCase{"systemProxyKey", R"({"service-mode":"system-proxy"})", "/set-system-proxy", "true"},
        StoredCase{"tunNameIsNoKey", R"({"service-mode":"tun"})", "/set-system-proxy", "true"},
        StoredCase{"tunNameLeavesTunOff", R"({"service-mode":"tun"})", "/enable-tun", "false"},
        StoredCase{"ipv6NameIsNoKey", R"({"ipv6-mode":"enable"})", "/ipv6-mode", R"("ipv4_only")"},
        StoredCase{"ipv6Key", R"({"ipv6-mode":"prefer_ipv6"})", "/ipv6-mode", R"("prefer_ipv6")"},
        StoredCase{"emptyStrategyIsAuto", R"({"remote-dns-domain-strategy":""})", "/remote-dns-domain-strategy",
                   R"("")"},
        StoredCase{"lookupIsExact", R"({"balancer-strategy":"Round-Robin"})", "/balancer-strategy", R"("round-robin")"},
        StoredCase{"emptyTlsRangeIsRefused", R"({"tls-fragment-size":""})", "/tls-tricks/fragment-size", R"("10-30")"},
        StoredCase{"emptyNoiseRangeIsAllowed", R"({"unblocker-warp-noise":""})", "/unblocker/warp/noise", R"("")"},
        StoredCase{"psiphonRegionByName", R"({"unblocker-psiphon-region":"unitedKingdom"})",
                   "/unblocker/psiphon/region", R"("GB")"},
        StoredCase{"psiphonCodeIsNoName", R"({"extra-security-psiphon-region":"GB"})", "/extra-security/psiphon/region",
                   R"("AUTO")"},
        StoredCase{"intervalInSeconds", R"({"url-test-interval":120})", "/url-test-interval", "120"},
        StoredCase{"storedPortZeroIsRefused", R"({"mixed-port":0})", "/mixed-port", "12334"},
        StoredCase{"portOfAnotherKind", R"({"mixed-port":"2000"})", "/mixed-port", "12334"},
        StoredCase{"blankDnsIsRefused", R"({"remote-dns-address":"  "})", "/remote-dns-address", R"("tcp://1.1.1.1")"},
        StoredCase{"testUrlMustBeAUrl", R"({"connection-test-url":"captive"})", "/connection-test-url",
                   R"("http://captive.apple.com/hotspot-detect.html")"},
        StoredCase{"profileId", R"({"unblocker-profile-id":"5d2f"})", "/unblocker/profile/id", R"("5d2f")"},
        StoredCase{"regionCnDirectDns", R"({"region":"cn"})", "/direct-dns-address", R"("223.5.5.5")"},
        StoredCase{"chainModesApart", R"({"unblocker-mode":"warp","extra-security-mode":"psiphon"})", "/unblocker/mode",
                   R"("warp")"},
        StoredCase{"chainModesApartExtra", R"({"unblocker-mode":"warp","extra-security-mode":"psiphon"})",
                   "/extra-security/mode", R"("psiphon")"},
        StoredCase{"chainStatusWord", R"({"chain-status":"extraSecurity"})", "/chain-status", R"("extra_security")"}),
    [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

struct PortCase {
    // Signed and 64 bits wide, so that -1 and 65536 reach the check unchanged instead of wrapping
    // into the port range.
    qint64 port;
    qint64 expected;
};

void PrintTo(const PortCase& c, std::ostream* out) {
    *out << c.port;
}

class PortTest : public SettingsFixture, public testing::WithParamInterface<PortCase> {};

TEST_P(PortTest, OnlyPortsFromOneTo65535AreWritten) {
    open();
    // Writing 2000 first tells a refused update from a fallback: after 0, 65536 or -1 the port
    // must still be 2000, not the default 12334. The limits 1 and 65535 replace it.
    update(ConfigOptions::mixedPort, qint64(2000));
    update(ConfigOptions::mixedPort, GetParam().port);
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), GetParam().expected);
    EXPECT_EQ(record().mixedPort, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ports, PortTest,
                         testing::Values(PortCase{0, 2000}, PortCase{65536, 2000}, PortCase{-1, 2000},
                                         PortCase{65535, 65535}, PortCase{1, 1}));

TEST_F(ConfigOptionsTest, WarpPortZeroComesBackOnlyByReset) {
    open();
    update(ConfigOptions::unblockerWarpPort, qint64(2408));
    update(ConfigOptions::unblockerWarpPort, qint64(0));
    EXPECT_EQ(record().unblocker.warp.cleanPort, 2408);
    // Zero is this entry's default although an update to zero is refused, so the 2408 written
    // above survives that update and reset() brings back 0.
    runTask(container->notifier(ConfigOptions::unblockerWarpPort).reset());
    EXPECT_EQ(record().unblocker.warp.cleanPort, 0);
}

TEST_F(ConfigOptionsTest, DirectDnsDefaultFollowsTheRegionOnlyWhenBuiltAgain) {
    open(R"({"region":"cn"})");
    EXPECT_EQ(record().directDnsAddress, QStringLiteral("223.5.5.5"));
    update(ConfigOptions::region, Region::ir);
    EXPECT_EQ(record().region, QStringLiteral("ir"));
    EXPECT_EQ(record().directDnsAddress, QStringLiteral("223.5.5.5"));
    runTask(container->notifier(ConfigOptions::directDnsAddress).reset());
    EXPECT_EQ(record().directDnsAddress, QStringLiteral("1.1.1.1"));
}

TEST_F(ConfigOptionsTest, DefaultsAreAmongTheOfferedValuesAndPassTheirChecks) {
    EXPECT_EQ(ConfigOptions::remoteDnsAddresses().size(), 6);
    EXPECT_EQ(ConfigOptions::directDnsAddresses().size(), 9);
    EXPECT_EQ(ConfigOptions::connectionTestUrls().size(), 10);
    for (const QString& url : ConfigOptions::connectionTestUrls())
        EXPECT_TRUE(isTestUrl(url)) << url.toStdString();
    // cn has a DNS default of its own; other stands for the general case. Both must be in the
    // offered list, or a default could not be picked again from it.
    EXPECT_TRUE(ConfigOptions::directDnsAddresses().contains(ConfigOptions::directDnsAddressFor(Region::cn)));
    EXPECT_TRUE(ConfigOptions::directDnsAddresses().contains(ConfigOptions::directDnsAddressFor(Region::other)));
    open();
    EXPECT_EQ(container->notifier(ConfigOptions::remoteDnsAddress).possibleValues(),
              ConfigOptions::remoteDnsAddresses());
    // Read from the container because this preference has no member in the record, as the path
    // test below also expects.
    EXPECT_EQ(container->read(ConfigOptions::fragmentPackets), QStringLiteral("tlshello"));
}

TEST_F(ConfigOptionsTest, RecordFollowsTheRoutingRules) {
    // Stands in for the real rules notifier: it starts with an empty list and lets the test
    // replace its state through set().
    class TwoRules : public RulesNotifier {
    public:
        std::vector<config::Rule> build(Ref&) override { return {}; }
        void set(std::vector<config::Rule> rules) { setState(std::move(rules)); }
    };
    open({}, {rulesNotifierProvider.overrideWith([] { return std::make_unique<TwoRules>(); })});
    // With no rules the member is an empty object, without an empty "rules" array inside. Reading
    // the record before set() also makes the later read prove that the record follows the change.
    EXPECT_EQ(record().routeRule.json(), Json::object());
    config::RouteRule rules;
    auto* first = rules.add_rules();
    first->set_list_order(0);
    first->set_name("Block ads");
    auto* second = rules.add_rules();
    second->set_list_order(1);
    second->set_name("Bypass LAN");
    // The cast holds only because the override passed to open() makes the provider create a
    // TwoRules; without it the behaviour would be undefined.
    static_cast<TwoRules&>(container->notifier(rulesNotifierProvider))
        .set({rules.rules().begin(), rules.rules().end()});
    EXPECT_EQ(record().routeRule.json(), RouteRuleCodec::toProto3Json(rules));
    EXPECT_EQ(record().routeRule.json()["rules"][1]["name"], "Bypass LAN");
}

TEST_F(ConfigOptionsTest, PathsNameRecordMembersExceptTheTwoWithoutOne) {
    open();
    const Json json = record().toJson();
    QStringList paths;
    for (const OptionPreference& preference : ConfigOptions::preferences()) {
        paths << preference.path();
        QString pointer = u'/' + preference.path();
        // Turns a preference path into a JSON pointer: "unblocker.warp.noise" becomes
        // "/unblocker/warp/noise".
        pointer.replace(u'.', u'/');
        // contains() reports a missing member without creating it, which indexing with a pointer
        // on a mutable object could do.
        const bool named = json.contains(Json::json_pointer(pointer.toStdString()));
        const bool withoutMember = preference.path() == QStringLiteral("service-mode") ||
                                   preference.path() == QStringLiteral("tls-tricks.fragment-packets");
        // Works both ways: a path without its member fails, and so does a member that appears for
        // one of the two exceptions.
        EXPECT_EQ(named, !withoutMember) << pointer.toStdString();
    }
    EXPECT_EQ(paths.size(), 48);
    // removeDuplicates() returns how many entries it dropped, so zero means the paths are unique.
    // The positions used next are then still those of the preference list.
    EXPECT_EQ(paths.removeDuplicates(), 0);
    // Pins order as well as names: the entries at indexes 41 to 44 must be the four noise settings
    // in this sequence. Adding a preference before them shifts the index, and adding one anywhere
    // changes the 48 above.
    EXPECT_EQ(paths.mid(41, 4),
              (QStringList{QStringLiteral("unblocker.warp.noise"), QStringLiteral("unblocker.warp.noise-size"),
                           QStringLiteral("unblocker.warp.noise-mode"), QStringLiteral("unblocker.warp.noise-delay")}));
    EXPECT_EQ(ConfigOptions::privatePreferencesKeys(),
              (QStringList{QStringLiteral("lan-sharing-password"), QStringLiteral("extra-security.warp.license-key"),
                           QStringLiteral("unblocker.warp.license-key")}));
}

TEST_F(ConfigOptionsTest, SecretsStayOutOfTheStoreFileLogsAndObserver) {
    open();
    const QString secret = QStringLiteral("s3cret-Pa55");
    update(ConfigOptions::lanSharingPassword, secret);
    // The second secret starts with the first, so a single search for the first finds either of
    // them in the file, logs or observer lines.
    update(ConfigOptions::unblockerWarpLicenseKey, secret + u'2');
    EXPECT_EQ(record().lanSharingPassword, secret);
    EXPECT_EQ(record().unblocker.warp.licenseKey, secret + u'2');
    EXPECT_FALSE(storeFileBytes().contains(secret.toUtf8()));
    EXPECT_FALSE(logs->everything().contains(secret));
    EXPECT_FALSE(observer.lines.join(u'\n').contains(secret));
    // Guards against passing the absence checks simply because the secrets were not stored
    // anywhere.
    EXPECT_FALSE(secretStore->secrets.isEmpty());
    // A new start reads them back from the secret storage.
    open();
    EXPECT_EQ(record().lanSharingPassword, secret);
}

TEST_F(ConfigOptionsTest, RepositoryNeedsTheOpenedStore) {
    // The store in this container takes a second to arrive, so the read below happens while it is
    // still pending. It must throw at once rather than wait or hand out a repository without a
    // store.
    ProviderContainer waiting(
        {sharedPreferencesProvider.overrideWith([](Ref&) -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
            co_await sleepFor(Millis(1000));
            co_return std::shared_ptr<SharedPreferences>();
        })});
    EXPECT_ANY_THROW(waiting.read(configOptionRepositoryProvider));
    open();
    update(ConfigOptions::mtu, qint64(1500));
    // An empty override changes nothing, so the 1500 in the result shows that the repository reads
    // the current preferences.
    const auto result = runTask(container->read(configOptionRepositoryProvider)->fullOptionsOverrided(QString()));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mtu, 1500);
}

} // namespace
} // namespace zelno
