/*
 * Pins down the wording of the Turkish catalogue, read both through its typed members and by
 * dotted key, and applies spelling rules to its rendered texts. The tests reach the catalogue
 * through turkish(), apart from the completeness test, which passes the locale itself. Some
 * compare actual texts with literals on the spot; others hand a table to a helper from the support
 * header. Several tests can hold the same wording, so changing one text may mean editing several
 * tables: "Otomatik" appears among the linked texts, the lookup cases and the shared wordings. The
 * tests don't pass state to each other and can run in any order.
 */
#include "catalogue_test_support.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;

namespace {

// Returns a reference because the tests bind further references to nodes inside the tree, such as
// t.pages.profiles, and call this function several times within one test. The root must therefore
// outlive each test body; returning a temporary here would leave those references dangling.
const Translations& turkish() {
    return builtRoot(AppLocale::tr);
}

} // namespace

TEST(TurkishCatalogue, HoldsEveryKeyWithoutIssues) {
    expectCompleteCatalogue(AppLocale::tr);
}

// A Turkish noun stays singular after a number, so 1, 2, 23 and 365 all take plain "gün" and
// "saat". A form such as "2 günler" would be a mistake, even though other languages need a
// separate plural there.
TEST(TurkishCatalogue, PluralFormsPutTheNumberBeforeOneWord) {
    // Each row gives the count, then the expected text for days, then the one for hours.
    const std::vector<IntervalCase> cases{
        {0, u""_s, u""_s},
        {1, u"1 gün"_s, u"1 saat"_s},
        {2, u"2 gün"_s, u"2 saat"_s},
        {5, u"5 gün"_s, u"5 saat"_s},
        {23, u"23 gün"_s, u"23 saat"_s},
        {365, u"365 gün"_s, u"365 saat"_s},
    };
    expectIntervals(turkish(), cases);
}

// Turkish often puts the argument before the words that govern it, where English would put it
// last. The region text, for instance, opens with the quoted "ir" and continues with "bölgesi
// için", so a translation that kept the English position of the argument would fail here.
TEST(TurkishCatalogue, ParameterisedTextsPlaceTheirArgumentsInTurkishOrder) {
    const Translations& t = turkish();
    const auto& profiles = t.pages.profiles;
    const auto& subscription = t.components.subscriptionInfo;
    // Each pair holds the actual text first and the expected one second. The quotation marks
    // around arguments come from quoted(), so the rows don't spell them out and a change of
    // quotation style belongs in that helper. remainingDuration appears with the number 5 and with
    // the text "∞", because both kinds of argument have to produce the same sentence. Trailing
    // underscores, as in delete_, keep a member name clear of a C++ keyword.
    const std::vector<std::pair<QString, QString>> cases{
        {t.pages.proxies.delay.result(120), u"Gecikme: 120ms"_s},
        {profiles.activeProfileName(u"Work"_s), u"Aktif profil adı: "_s + quoted(u"Work"_s) + u"."_s},
        {profiles.nonActiveProfileName(u"Work"_s), u"Aktif profil olarak "_s + quoted(u"Work"_s) + u" seçin"_s},
        {profiles.freeSubNotFoundForRegion(u"ir"_s), quoted(u"ir"_s) + u" bölgesi için ücretsiz abonelik bulunamadı"_s},
        {profiles.msg.update.successNamed(u"Work"_s), quoted(u"Work"_s) + u" başarıyla güncellendi"_s},
        {profiles.msg.update.failureNamed(u"Work"_s), quoted(u"Work"_s) + u" güncellenemedi"_s},
        {t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         quoted(u"cn"_s) + u" bölgesi için otomatik seçim bulunamadı"_s},
        {subscription.remainingDuration(5), u"kalan 5 gün"_s},
        {subscription.remainingDuration(u"∞"_s), u"kalan ∞ gün"_s},
        {subscription.remainingTrafficSemanticLabel(u"1 GB"_s, u"10 GB"_s), u"1 GB / 10 GB trafik kullanıldı"_s},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s),
         quoted(u"Ads"_s) + u" kuralını silmek istediğinizden emin misiniz?"_s},
        {t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         quoted(u"example.com"_s) +
             u" adresinden bir dış bağlantı yeni bir profil eklemek istiyor. İçe aktarmak ister misiniz?"_s},
    };
    // EXPECT_EQ doesn't stop the test, so one wrong text still lets the remaining pairs be
    // compared.
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);

    // Keys without a typed member, through the lookup.
    const auto durationNew = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingDurationNew"]);
    // Texts fetched by key take their arguments as a map from parameter name to value, so the name
    // "duration" has to match the placeholder in the catalogue. The std::get above also checks the
    // kind of entry: it throws, and so fails the test, if the key leads to something other than a
    // ParameterisedText.
    EXPECT_EQ(durationNew({{u"duration"_s, u"5"_s}}), u"5 gün"_s);
    const auto dialog =
        std::get<ParameterisedText>(t[u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"]);
    EXPECT_EQ(dialog({{u"region"_s, u"tr"_s}}), u"Uygulama bazlı proxy için otomatik seçim özelliği, bölge "_s +
                                                    quoted(u"tr"_s) +
                                                    u" olarak değiştirildiği için devre dışı bırakıldı"_s);
}

// The suffix of a tapped term opens the next plain span, so it shows right after the term without being tappable.
TEST(TurkishCatalogue, RichTextsHandTheirWordsToTheBuildersInOrder) {
    const Translations& t = turkish();
    // marking() supplies a builder that puts its label and a colon in front of the word it
    // receives. This makes visible in the result which words went through the builder and which
    // are plain text.
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s));
    EXPECT_TRUE(intro.text.isEmpty());
    EXPECT_EQ(childTexts(intro),
              (QStringList{u"Devam ederek "_s, u"tap:Şartlar ve Koşullar"_s, u" kabul etmiş olursunuz"_s}));
    // Ties the link label to the title of the terms text on the about page, so the two wordings
    // can't drift apart: both are "Şartlar ve Koşullar".
    EXPECT_EQ(intro.children[1].text, u"tap:"_s + t.pages.about.termsAndConditions());
    // Only the span made by the builder may react to a tap; the plain span that follows it must
    // carry no handler.
    EXPECT_TRUE(intro.children[1].onTap);
    EXPECT_FALSE(intro.children[2].onTap);

    // Both builders write their label to this list when they are used, which lets the test check
    // the order in which the text asks for them: terms of service first, then privacy.
    QStringList calls;
    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));
    // The spans alternate between plain text and built text. The ending 'nı belongs grammatically
    // to the linked word but stands at the start of the plain span after it, as in "'nı ve ".
    // Moving it into the link would change the tappable area and fail this comparison.
    EXPECT_EQ(childTexts(warp), (QStringList{u"Cloudflare WARP ücretsiz bir WireGuard VPN sağlayıcısıdır. Bu seçeneği "
                                             u"etkinleştirerek Cloudflare WARP'ın "_s,
                                             u"tos:Hizmet Şartları"_s, u"'nı ve "_s, u"privacy:Gizlilik Politikası"_s,
                                             u"'nı kabul etmiş olursunuz."_s}));
    EXPECT_FALSE(warp.children[2].onTap);

    // The same list is used again for the next text. Without clearing it, the check below would
    // find the two labels from the previous text in front of the two new ones.
    calls.clear();
    const TextSpan psiphon =
        t.dialogs.psiphonLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));
    EXPECT_EQ(childTexts(psiphon),
              (QStringList{u"Psiphon'u kullanarak, "_s, u"tos:Hizmet Şartları"_s, u"'nı kabul etmiş olursunuz ve "_s,
                           u"privacy:Gizlilik Politikası"_s,
                           u"'nı onaylamış olursunuz. Lütfen devam etmeden önce bunları dikkatle okuyun."_s}));
    // Asking for a rich text as plain text gives the same sentence without any builder: joining
    // the five spans above and dropping "tos:" and "privacy:" yields exactly this string.
    EXPECT_EQ(t.text(u"dialogs.psiphonLicense.description"_s),
              u"Psiphon'u kullanarak, Hizmet Şartları'nı kabul etmiş olursunuz ve Gizlilik Politikası'nı onaylamış "
              u"olursunuz. Lütfen devam etmeden önce bunları dikkatle okuyun."_s);

    // The lookup route takes its builder by parameter name instead of by position. Comparing with
    // the spans of the typed call shows that both routes produce the same pieces.
    const auto rich = std::get<RichText>(t[u"intro.termsAndPolicyCaution"]);
    EXPECT_EQ(childTexts(rich({{u"tap"_s, marking(u"tap"_s)}})), childTexts(intro));
}

// Each hint ends with the example text that also exists under its own key with the ending Ex. For
// the port range, the example "80 veya 1:65000" follows "örn." and a line break in the full hint.
// Changing an example therefore means changing two rows, and a hint that still carried the example
// of another language would fail.
TEST(TurkishCatalogue, LinkedTextsReadTheTurkishKeys) {
    const Translations& t = turkish();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // The space after the colon in "Mevcut sürüm: " and "Yeni sürüm: " is part of the expected
    // text. The member auto_ corresponds to the key segment "auto", which can't be a C++ name.
    const std::vector<std::pair<QString, QString>> cases{
        {rule.validUrlEx(), u"https://example.com"_s},
        {rule.validUrl(), u"Geçerli "_s + quoted(u"URL"_s) + u", örn.\nhttps://example.com"_s},
        {rule.validProcessNameEx(), u"Chrome.exe veya google chrome veya chrome"_s},
        {rule.validProcessName(),
         u"Geçerli "_s + quoted(u"İşlem Adı"_s) + u", örn.\nChrome.exe veya google chrome veya chrome"_s},
        {rule.validProcessPathEx(), u"C:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validProcessPath(), u"Geçerli "_s + quoted(u"İşlem Yolu"_s) +
                                      u", örn.\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validPortRangeEx(), u"80 veya 1:65000"_s},
        {rule.validPortRange(),
         u"Geçerli "_s + quoted(u"Port"_s) + u" veya "_s + quoted(u"Port Aralığı"_s) + u", örn.\n80 veya 1:65000"_s},
        {rule.validIpCidrEx(), u"1.1.1.1 veya 192.168.1.0/24"_s},
        {rule.validIpCidr(), u"Geçerli IP CIDR, örn.\n1.1.1.1 veya 192.168.1.0/24"_s},
        {rule.validDomainEx(), u"Example.com veya www.example.com"_s},
        {rule.validDomain(), u"Geçerli "_s + quoted(u"Alan Adı"_s) + u", örn.\nExample.com veya www.example.com"_s},
        {rule.validDomainSuffixEx(), u".com veya .tr"_s},
        {rule.validDomainSuffix(), u"Geçerli "_s + quoted(u"Alan Adı Son Eki"_s) + u", örn.\n.com veya .tr"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"Otomatik"_s},
        {t.text(u"dialogs.newVersion.msg"_s), u"Zel VPN'ın yeni bir sürümü mevcut. Şimdi güncellemek ister misiniz?"_s},
        {t.text(u"dialogs.newVersion.currentVersion"_s), u"Mevcut sürüm: "_s},
        {t.text(u"dialogs.newVersion.newVersion"_s), u"Yeni sürüm: "_s},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(TurkishCatalogue, MapsAreNewOrderedMapsAtEveryRead) {
    // The designated initialisers have to follow the order in which RouteRuleMaps declares its
    // fields, or the code won't compile. Keys are matched as they are spelled, including
    // "domain_suffixe"; the lookup test further down expects "domain_suffix" to find nothing.
    const RouteRuleMaps maps{
        .tileTitle = {{u"name"_s, u"İsim"_s},
                      {u"outbound"_s, u"Eşleşirse giden"_s},
                      {u"rule_set"_s, u"Kural seti URL'si"_s},
                      {u"package_name"_s, u"Paket adları"_s},
                      {u"process_name"_s, u"İşlem adları"_s},
                      {u"process_path"_s, u"İşlem yolları"_s},
                      {u"network"_s, u"Ağlar"_s},
                      {u"port_range"_s, u"Hedef portlar"_s},
                      {u"source_port_range"_s, u"Kaynak portlar"_s},
                      {u"protocol"_s, u"Protokol"_s},
                      {u"ip_cidr"_s, u"Hedef IP CIDR"_s},
                      {u"source_ip_cidr"_s, u"Kaynak IP CIDR"_s},
                      {u"domain"_s, u"Alan adı"_s},
                      {u"domain_suffixe"_s, u"Alan adı son eki"_s},
                      {u"domain_keyword"_s, u"Alan adı anahtar kelimesi"_s},
                      {u"domain_regex"_s, u"Alan adı regex"_s}},
        .outbound = {{u"proxy"_s, u"Proxy"_s},
                     {u"direct"_s, u"Doğrudan"_s},
                     {u"direct_with_fragment"_s, u"Doğrudan (fragment ile)"_s},
                     {u"block"_s, u"Engelle"_s}},
        .network = {{u"all"_s, u"Tümü"_s}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}},
        .protocol = {{u""_s, u"Tümü"_s},
                     {u"tls"_s, u"TLS"_s},
                     {u"http"_s, u"HTTP"_s},
                     {u"quic"_s, u"QUIC"_s},
                     {u"stun"_s, u"STUN"_s},
                     {u"dns"_s, u"DNS"_s},
                     {u"bittorrent"_s, u"BitTorrent"_s}},
    };
    expectRouteRuleMaps(turkish(), maps);
}

// Needs a suite name of its own, because GoogleTest requires all tests of a suite to share one
// fixture class and the TurkishCatalogue tests use the default one. It adds nothing to the base
// class beyond the parameter type.
class TurkishLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(TurkishLookup, AnswersTurkishKeysOnly) {
    expectLookup(turkish(), GetParam());
}

// An expected std::nullopt means that the key yields no text. This covers unknown keys such as
// "errors.nothing" and also keys that exist but stop at a group, such as "pages.settings" or the
// whole tileTitle map. Single map entries can be reached by adding the entry key after a dot,
// which is how the path ending in "protocol." arrives at "Tümü". GoogleTest numbers the cases by
// position, from TurkishCatalogue/TurkishLookup.AnswersTurkishKeysOnly/0 to /15, so inserting a
// case in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    TurkishCatalogue, TurkishLookup,
    ::testing::Values(
        LookupCase{u"pages.settings.routing.routeRule.rule.protocol.", u"Tümü"_s},
        LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Alan adı son eki"_s},
        LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", std::nullopt},
        LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle", std::nullopt},
        LookupCase{u"pages.settings", std::nullopt}, LookupCase{u"common.interval", std::nullopt},
        LookupCase{u"pages.settings.chain.psiphon.regions.kIn", u"Hindistan (in)"_s},
        LookupCase{u"pages.settings.chain.psiphon.regions.auto", u"Otomatik"_s},
        LookupCase{u"errors.connectivity.unexpected", u"Beklenmeyen hata"_s},
        LookupCase{u"dialogs.newVersion.msg", u"Zel VPN'ın yeni bir sürümü mevcut. Şimdi güncellemek ister misiniz?"_s},
        LookupCase{u"dialogs.unknownDomainsWarning.title", u"Dış bağlantı uyarısı"_s},
        LookupCase{u"common.kContinue", u"Devam et"_s},
        LookupCase{u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"Profil eklensin mi?"_s},
        LookupCase{u"dialogs.noActiveProfile.helpBtn.url", u""_s}, LookupCase{u"errors.nothing", std::nullopt},
        LookupCase{u"", std::nullopt}));

TEST(TurkishCatalogue, NodesAreCreatedOncePerRoot) {
    const Translations& t = turkish();
    EXPECT_EQ(&t.pages.settings, &t.pages.settings);
}

TEST(TurkishCatalogue, OneWordingServesKeysThatEnglishTellsApart) {
    // Each row names one wording and the keys that must carry it. Rewording one key of a group,
    // say "errors.unexpected", without the other two breaks the row, so such texts have to change
    // together or leave the group.
    expectSharedWordings(
        turkish(),
        {
            {u"Devam et"_s, {u"common.kContinue", u"common.resume"}},
            {u"Yükleme"_s, {u"components.stats.uplink", u"components.subscriptionInfo.upload"}},
            {u"İndirme"_s, {u"components.stats.downlink", u"components.subscriptionInfo.download"}},
            {u"Beklenmeyen hata"_s,
             {u"errors.connectivity.unexpected", u"errors.profiles.unexpected", u"errors.unexpected"}},
            {u"Son güncelleme"_s, {u"pages.profileDetails.lastUpdate", u"dialogs.sortProfiles.sort.lastUpdate"}},
            {u"Otomatik"_s,
             {u"common.auto", u"pages.settings.dns.domainStrategy.auto", u"pages.settings.chain.psiphon.regions.auto"}},
        });
}

TEST(TurkishCatalogue, JoinsSuffixesAndKeepsEnglishWordsWhereDecided) {
    // The vowel of a suffix follows the way the foreign word is read aloud, hence "URL'yi" but
    // "JSON'u" and "LAN'ı"; endings can't be copied from one abbreviation to another. Small
    // endings also carry meaning: "proxy'le" tells the app to proxy the selected apps, while
    // "proxy'leme" tells it not to. The texts for "intro.info" and
    // "pages.settings.general.memoryLimit" are English here and are listed again in the set of
    // texts equal to English, so translating them means editing both places.
    expectTexts(
        turkish(),
        {
            {u"pages.proxies.title", u"Proxy'ler"_s},
            {u"pages.proxies.sort", u"Proxy'leri sırala"_s},
            {u"pages.profiles.share.urlToClipboard", u"URL'yi panoya kopyala"_s},
            {u"pages.profiles.share.jsonToClipboard", u"JSON'u panoya kopyala"_s},
            {u"pages.profileDetails.form.urlHint", u"Tam yapılandırma URL'si"_s},
            {u"pages.settings.general.autoIpCheck", u"Bağlantı IP'sini otomatik kontrol et"_s},
            {u"pages.settings.general.connectionTestUrl", u"Bağlantı testi URL'si"_s},
            {u"pages.settings.routing.routeRule.rule.tileTitle.rule_set", u"Kural seti URL'si"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.modes.allMsg", u"Tüm uygulamaları proxy'le"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.modes.proxyMsg",
             u"Yalnızca seçili uygulamaları proxy'le"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.modes.bypassMsg", u"Seçili uygulamaları proxy'leme"_s},
            {u"pages.settings.routing.predefinedRules.bypassLan.name", u"LAN'ı atla"_s},
            {u"pages.settings.dns.enableFakeDns", u"Sahte DNS'i etkinleştir"_s},
            {u"pages.settings.inbound.serviceModes.systemProxy", u"Sistem proxy'sini ayarla"_s},
            {u"pages.settings.inbound.shortServiceModes.systemProxy", u"Sistem proxy'si"_s},
            {u"pages.settings.tlsTricks.enable", u"Fragment'ı etkinleştir"_s},
            {u"pages.settings.chain.profile.conduitPairingId", u"Conduit eşleşme ID'si"_s},
            {u"pages.settings.tlsTricks.packets", u"Fragmentation Paketleri"_s},
            {u"pages.settings.inbound.directPort", u"Direct portu"_s},
            {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Balancer stratejisi"_s},
            {u"pages.settings.tlsTricks.size", u"Fragment boyutu"_s},
            {u"pages.settings.tlsTricks.sleep", u"Fragment gecikmesi"_s},
            {u"pages.settings.routing.routeRule.rule.outbound.direct_with_fragment", u"Doğrudan (fragment ile)"_s},
            {u"pages.settings.routing.routeRule.rule.tileTitle.domain_regex", u"Alan adı regex"_s},
            {u"pages.settings.routing.generalOptions.balancerStrategy.roundRobin", u"Round Robin"_s},
            {u"pages.settings.routing.generalOptions.balancerStrategy.consistentHash", u"Consistent Hash"_s},
            {u"pages.settings.routing.generalOptions.balancerStrategy.stickySession", u"Sticky Session"_s},
            {u"pages.settings.routing.generalOptions.regions.ir", u"İran (ir)"_s},
            {u"pages.settings.routing.generalOptions.regions.cn", u"Çin (cn)"_s},
            {u"pages.settings.routing.generalOptions.regions.other", u"Diğer"_s},
            {u"intro.info", u"Reliable VPN service for work and life"_s},
            {u"pages.settings.general.memoryLimit", u"Memory limit"_s},
            {u"pages.about.termsAndConditions", u"Şartlar ve Koşullar"_s},
        });
    EXPECT_TRUE(turkish().pages.settings.chain.levels.app.msg().contains(u"son bypass'a"_s));
    // One double line break means exactly two paragraphs. QString::count includes overlapping
    // matches, so three line breaks in a row would count as two and fail as well.
    EXPECT_EQ(turkish().pages.settings.routing.routeRule.empty().count(u"\n\n"_s), 1);
    EXPECT_EQ(turkish().dialogs.noActiveProfile.msg().count(u"\n\n"_s), 1);
    // This message has a single line break and no blank line, so the character itself is counted.
    EXPECT_EQ(turkish().dialogs.confirmation.importRouteRuleByDeepLinkWarning.message().count(u'\n'), 1);
}

// The set is compared in both directions. A text left in English by mistake shows up as an extra
// key, and a listed text that gets translated shows up as a missing one. Whoever adds a key whose
// Turkish and English texts coincide has to add it here and raise the count below.
TEST(TurkishCatalogue, EqualsEnglishExactlyWhereTheWordingIsShared) {
    const QSet<QString> expected{
        u"common.appTitle"_s,
        u"common.url"_s,
        u"common.warp"_s,
        u"common.fragment"_s,
        u"common.psiphon"_s,
        u"intro.info"_s,
        u"pages.settings.general.memoryLimit"_s,
        u"pages.settings.routing.routeRule.rule.validUrlEx"_s,
        u"pages.settings.routing.routeRule.rule.validProcessPathEx"_s,
        u"pages.settings.routing.routeRule.rule.outbound.proxy"_s,
        u"pages.settings.routing.routeRule.rule.network.tcp"_s,
        u"pages.settings.routing.routeRule.rule.network.udp"_s,
        u"pages.settings.routing.routeRule.rule.protocol.tls"_s,
        u"pages.settings.routing.routeRule.rule.protocol.http"_s,
        u"pages.settings.routing.routeRule.rule.protocol.quic"_s,
        u"pages.settings.routing.routeRule.rule.protocol.stun"_s,
        u"pages.settings.routing.routeRule.rule.protocol.dns"_s,
        u"pages.settings.routing.routeRule.rule.protocol.bittorrent"_s,
        u"pages.settings.routing.generalOptions.regions.tr"_s,
        u"pages.settings.routing.generalOptions.perAppProxy.modes.proxy"_s,
        u"pages.settings.routing.generalOptions.perAppProxy.modes.bypass"_s,
        u"pages.settings.dns.title"_s,
        u"pages.settings.inbound.serviceModes.tun"_s,
        u"pages.settings.inbound.shortServiceModes.proxy"_s,
        u"pages.settings.inbound.shortServiceModes.tun"_s,
        u"pages.settings.inbound.tunImplementations.gvisor"_s,
        u"pages.settings.tlsTricks.packetsTlsHello"_s,
        u"pages.settings.tlsTricks.packets1_1"_s,
        u"pages.settings.tlsTricks.packets1_2"_s,
        u"pages.settings.tlsTricks.packets1_3"_s,
        u"pages.settings.tlsTricks.packets1_4"_s,
        u"pages.settings.tlsTricks.packets1_5"_s,
        u"pages.settings.chain.warp.port"_s,
        u"dialogs.proxyInfo.port"_s,
        u"dialogs.proxyInfo.ip"_s,
        u"dialogs.proxyInfo.asn"_s,
        u"dialogs.noActiveProfile.helpBtn.url"_s,
        u"pages.settings.routing.predefinedRules.ads.description"_s,
        u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
    };
    // A QSet silently merges duplicates, so a key listed twice would go unnoticed without this
    // count.
    EXPECT_EQ(expected.size(), 39);
    EXPECT_EQ(keysEqualToEnglish(turkish()), expected);
}

TEST(TurkishCatalogue, NamesCountriesWithTheirLowerCaseCodes) {
    // A country text must start with a capital letter, continue with letters and spaces only, and
    // end with a space and two lower-case ASCII letters in brackets, which the pattern captures.
    // "İran (ir)" matches, since \p{Lu} covers the dotted capital İ; "İran (IR)" or a name with a
    // hyphen doesn't.
    expectCountryEntries(turkish(), QRegularExpression(uR"(^\p{Lu}[\p{L} ]* \(([a-z]{2})\)$)"_s));
    // The key segment here is kIn and not the bare code, so the test states separately that the
    // text shows "(in)".
    EXPECT_EQ(turkish().pages.settings.chain.psiphon.regions.kIn(), u"Hindistan (in)"_s);
}

// Turkish orthography that a program can check: a suffix on an abbreviation, a foreign word, a name or a number is
// joined with the straight apostrophe, and every apostrophe joins such a suffix; ASCII digits.
TEST(TurkishCatalogue, JoinsEverySuffixWithAStraightApostrophe) {
    // Matches one letter or digit, the apostrophe and at least one lower-case letter after it.
    // Taking exactly one character before the apostrophe means that an apostrophe can't be counted
    // twice.
    static const QRegularExpression suffixApostrophe(uR"([\p{L}\d]'[a-zçğıöşü]+)"_s);
    // An abbreviation (IPv4 and IPv6 aside) or the word proxy with a suffix glued on without the apostrophe.
    static const QRegularExpression bareSuffix(uR"(\b(?:[A-Z]{2,}(?!v[46])|[Pp]roxy)[a-zçğıöşü])"_s);
    // The patterns need whole sentences. A lone span such as "'nı ve " has no letter before its
    // apostrophe and would fail, although it is correct once joined to the linked word in front of
    // it.
    for (const QString& text : renderedTexts(turkish())) {
        // Rules out the curly apostrophe and the modifier letter first, because the two checks
        // below look for the straight one only and would let "URL’yi" through. The text is added
        // to each message since the loop has no key to report.
        EXPECT_FALSE(text.contains(u'’') || text.contains(u'ʼ')) << text.toStdString();
        // Equal counts mean that each apostrophe joins a suffix. "Proxy'leri sırala" gives 1 and
        // 1, whereas a word put between single quotes gives more apostrophes than matches.
        EXPECT_EQ(text.count(u'\''), text.count(suffixApostrophe)) << text.toStdString();
        // "URLyi" is caught because a lower-case letter directly follows two or more capitals, and
        // "proxyler" because one follows the word proxy; "URL'yi" and "proxy'ler" pass. In "IPv4"
        // the lookahead rejects the match after "IP", and a shorter run would have fewer than two
        // capitals, so the name isn't mistaken for a suffix.
        EXPECT_FALSE(text.contains(bareSuffix)) << text.toStdString();
        // QChar::isDigit accepts decimal digits of every script, Arabic-Indic ones for example, so
        // the comparison with 0x7f is what limits the texts to 0 to 9.
        for (QChar c : text)
            EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7f) << text.toStdString();
    }
}
