/*
 * Checks the French catalogue by two routes: the loaded file, which shows what French itself
 * holds, and the built translation tree, where a text French lacks is answered in English. The
 * tests go from completeness through counts, parameters, rich texts, links and maps to lookup by
 * key and punctuation. Where a text is reached both as a member and by its dotted key, the two
 * answers are held against each other. The four missing deep-link keys concern several tests, so
 * translating them means changing the entry count, the gap list and the fallback expectations
 * together.
 */
#include "catalogue_test_support.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;

namespace {

// Gives the built tree, in which gaps are already filled from English. A test that must tell a
// French entry from a filled one has to load the catalogue through CatalogueStore, as the next
// test does.
const Translations& french() {
    return builtRoot(AppLocale::fr);
}

// The two confirmations that French leaves to English.
const QStringList deepLinkWarningKeys{
    u"dialogs.confirmation.addProfileByDeepLinkWarning.title"_s,
    u"dialogs.confirmation.addProfileByDeepLinkWarning.message"_s,
    u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.title"_s,
    u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message"_s,
};

} // namespace

// Walks the key table and collects each key for which the file has no entry. The built tree would
// not do for this, because it answers the deep-link keys in English and the gap would not show.
TEST(FrenchCatalogue, HoldsEveryKeyButTheTwoDeepLinkConfirmations) {
    const auto file = CatalogueStore::shared().load(AppLocale::fr).value();
    EXPECT_TRUE(file->issues().isEmpty()) << file->issues().join(u'\n').toStdString();
    // Counts the entries French holds itself, so the number moves with each key added to or
    // dropped from the catalogue.
    EXPECT_EQ(file->entryCount(), 545);
    EXPECT_EQ(file->pluralTag(), u"fr"_s);
    QStringList missing;
    for (const TextKeyInfo& info : textKeyTable()) {
        // entry() gives a null pointer for a key that French does not hold.
        if (!file->entry(*findTextKey(info.key)))
            missing << info.key.toString();
    }
    // QStringList compares element by element, so deepLinkWarningKeys has to name its keys in the
    // order of the key table, with the title before the message and addProfile before
    // importRouteRule.
    EXPECT_EQ(missing, deepLinkWarningKeys);
    // An empty text is French's own entry, not a gap that English fills.
    EXPECT_NE(file->entry(*findTextKey(u"dialogs.noActiveProfile.helpBtn.url")), nullptr);
}

// French takes the singular for 1 and the plural from 2 on. The last digit plays no part: 31 gives
// "31 jours", although some languages treat 31 like 1. Unicode's plural rules set a million apart
// in French, and the last case fixes that it still reads "1000000 jours" here.
TEST(FrenchCatalogue, CountsTakeTheOneOrTheOtherForm) {
    // Each case holds the count, the text for days and the text for hours. Digits stand ungrouped,
    // so a million has no blanks between its thousands.
    const std::vector<IntervalCase> cases{
        {0, u""_s, u""_s},
        {1, u"1 jour"_s, u"1 heure"_s},
        {2, u"2 jours"_s, u"2 heures"_s},
        {23, u"23 jours"_s, u"23 heures"_s},
        {31, u"31 jours"_s, u"31 heures"_s},
        {1000000, u"1000000 jours"_s, u"1000000 heures"_s},
    };
    expectIntervals(french(), cases);
}

// Compares full sentences, so a piece that is lost, moved or short of its blank is noticed. The
// place of the parameter varies: successNamed puts the quoted name first, nonActiveProfileName
// puts it between two pieces, and failureNamed puts it last.
TEST(FrenchCatalogue, ParameterisedTextsJoinTheirPiecesInFrenchOrder) {
    const Translations& t = french();
    const auto& profiles = t.pages.profiles;
    const auto& subscription = t.components.subscriptionInfo;
    // remainingDuration takes a number as well as a ready text: 12 gives "12 jours restants", and
    // the infinity sign takes the same plural words. remainingTrafficSemanticLabel expects the
    // consumed amount before the total.
    const std::vector<std::pair<QString, QString>> cases{
        {t.pages.proxies.delay.result(85), u"Latence : 85 ms"_s},
        {profiles.activeProfileName(u"Travail"_s), u"Nom du profil actif : "_s + quoted(u"Travail"_s) + u"."_s},
        {profiles.nonActiveProfileName(u"Travail"_s),
         u"Sélectionner "_s + quoted(u"Travail"_s) + u" comme profil actif"_s},
        {profiles.freeSubNotFoundForRegion(u"ir"_s),
         u"Aucun abonnement gratuit trouvé pour la région "_s + quoted(u"ir"_s)},
        {profiles.msg.update.successNamed(u"Travail"_s), quoted(u"Travail"_s) + u" a été mis à jour avec succès"_s},
        {profiles.msg.update.failureNamed(u"Travail"_s), u"Échec de la mise à jour de "_s + quoted(u"Travail"_s)},
        {t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         u"Sélection automatique non trouvée pour la région "_s + quoted(u"cn"_s)},
        {subscription.remainingDuration(12), u"12 jours restants"_s},
        {subscription.remainingDuration(u"∞"_s), u"∞ jours restants"_s},
        {subscription.remainingTrafficSemanticLabel(u"1.5 GiB"_s, u"10 GiB"_s),
         u"1.5 GiB sur 10 GiB de trafic consommé"_s},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Pubs"_s),
         u"Êtes-vous sûr de vouloir supprimer la règle "_s + quoted(u"Pubs"_s) + u" ?"_s},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);

    // Two keys that no screen reads are reached by key only.
    const auto dialog =
        std::get<ParameterisedText>(t[u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"]);
    // By key, arguments go in as pairs of name and value, and the name must be the catalogue's
    // own, here region. The std::get above throws if the key answers with another kind of text.
    EXPECT_EQ(dialog({{u"region"_s, u"ru"_s}}), u"La fonction de sélection automatique pour le proxy par application a "
                                                u"été désactivée en raison du changement de région vers "_s +
                                                    quoted(u"ru"_s));
    const auto durationNew = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingDurationNew"]);
    EXPECT_EQ(durationNew({{u"duration"_s, u"30"_s}}), u"30 jours"_s);
    const auto deleteRule = std::get<ParameterisedText>(t[u"dialogs.confirmation.routeRule.delete.msg"]);
    // The member is spelled delete_ because delete is a C++ keyword, while the key keeps delete.
    // Comparing the two results shows that both spellings reach one text, whose wording the list
    // above checks.
    EXPECT_EQ(deleteRule({{u"rulename"_s, u"Pubs"_s}}), t.dialogs.confirmation.routeRule.delete_.msg(u"Pubs"_s));
}

// A builder made by marking() notes its label in calls and puts the label before the words it was
// handed. So "tap:Conditions d'utilisation" shows both which builder ran and what it received.
TEST(FrenchCatalogue, RichTextsHandTheirFixedWordsToTheBuildersInOrder) {
    const Translations& t = french();
    QStringList calls;
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s, &calls));
    EXPECT_TRUE(intro.text.isEmpty());
    // The blank before the link belongs to the plain piece, so the builder receives its words
    // without one.
    EXPECT_EQ(childTexts(intro),
              (QStringList{u"En continuant, vous acceptez les "_s, u"tap:Conditions d'utilisation"_s}));
    EXPECT_EQ(calls, QStringList{u"tap"_s});

    // calls is shared by all three texts. Without the clear it would still start with tap, and the
    // comparison with tos and privacy would fail.
    calls.clear();
    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(childTexts(warp), (QStringList{u"Cloudflare WARP est un fournisseur VPN WireGuard gratuit. En activant "
                                             u"cette option, vous acceptez les "_s,
                                             u"tos:Conditions d'utilisation"_s, u" et la "_s,
                                             u"privacy:Politique de confidentialité"_s, u" de Cloudflare WARP."_s}));
    // Fixes the order in which the builders ran, which the finished spans alone would not show.
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));

    calls.clear();
    const TextSpan psiphon =
        t.dialogs.psiphonLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(childTexts(psiphon),
              (QStringList{u"En utilisant Psiphon, vous acceptez les "_s, u"tos:Conditions d'utilisation"_s,
                           u" et reconnaissez la "_s, u"privacy:Politique de confidentialité"_s,
                           u". Veuillez les lire attentivement avant de continuer."_s}));
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));
}

// These texts are put together from other entries. validPortRange joins the labels for port and
// port range with the example "80 ou 1:65000", which validPortRangeEx holds, so a change to a
// label or an example shows up here too.
TEST(FrenchCatalogue, LinkedTextsReadTheirKeysInFrench) {
    const Translations& t = french();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // A line break parts the sentence from its example. validIpCidr is the one hint without a
    // quoted label. The member auto_ belongs to the key ending in auto, which is a C++ keyword.
    const std::vector<std::pair<QString, QString>> cases{
        {rule.validUrl(), quoted(u"URL"_s) + u" valide comme\nhttps://example.com"_s},
        {rule.validProcessName(),
         quoted(u"Nom de processus"_s) + u" valide comme\nChrome.exe ou google chrome ou chrome"_s},
        {rule.validProcessPath(),
         quoted(u"Chemin de processus"_s) +
             u" valide comme\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validPortRange(),
         quoted(u"Port"_s) + u" ou "_s + quoted(u"Plage de ports"_s) + u" valide comme\n80 ou 1:65000"_s},
        {rule.validIpCidr(), u"IP CIDR valide comme\n1.1.1.1 ou 192.168.1.0/24"_s},
        {rule.validDomain(), quoted(u"Domaine"_s) + u" valide comme\nExample.com ou www.example.com"_s},
        {rule.validDomainSuffix(), quoted(u"Suffixe de domaine"_s) + u" valide comme\n.com ou .ir"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"Automatique"_s},
        {t.text(u"pages.settings.routing.routeRule.rule.validPortRange"_s), rule.validPortRange()},
        {t.text(u"dialogs.newVersion.msg"_s),
         u"Une nouvelle version de Zel VPN est disponible. Voulez-vous mettre à jour maintenant ?"_s},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

// Each map is given as pairs of entry key and text. The keys are identifiers and stay
// untranslated, domain_suffixe included; the lookup cases below fix that domain_suffix finds
// nothing.
TEST(FrenchCatalogue, MapsListTheirEntriesInOrder) {
    expectRouteRuleMaps(french(), RouteRuleMaps{
                                      .tileTitle = {{u"name"_s, u"Nom"_s},
                                                    {u"outbound"_s, u"Sortie si correspondance"_s},
                                                    {u"rule_set"_s, u"URL de l'ensemble de règles"_s},
                                                    {u"package_name"_s, u"Noms de paquets"_s},
                                                    {u"process_name"_s, u"Noms de processus"_s},
                                                    {u"process_path"_s, u"Chemins de processus"_s},
                                                    {u"network"_s, u"Réseaux"_s},
                                                    {u"port_range"_s, u"Ports de destination"_s},
                                                    {u"source_port_range"_s, u"Ports source"_s},
                                                    {u"protocol"_s, u"Protocole"_s},
                                                    {u"ip_cidr"_s, u"IP CIDR de destination"_s},
                                                    {u"source_ip_cidr"_s, u"IP CIDR source"_s},
                                                    {u"domain"_s, u"Domaine"_s},
                                                    {u"domain_suffixe"_s, u"Suffixe de domaine"_s},
                                                    {u"domain_keyword"_s, u"Mot-clé de domaine"_s},
                                                    {u"domain_regex"_s, u"Expression régulière de domaine"_s}},
                                      .outbound = {{u"proxy"_s, u"Proxy"_s},
                                                   {u"direct"_s, u"Direct"_s},
                                                   {u"direct_with_fragment"_s, u"Direct avec fragment"_s},
                                                   {u"block"_s, u"Bloquer"_s}},
                                      .network = {{u"all"_s, u"Tous"_s}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}},
                                      .protocol = {{u""_s, u"Tous"_s},
                                                   {u"tls"_s, u"TLS"_s},
                                                   {u"http"_s, u"HTTP"_s},
                                                   {u"quic"_s, u"QUIC"_s},
                                                   {u"stun"_s, u"STUN"_s},
                                                   {u"dns"_s, u"DNS"_s},
                                                   {u"bittorrent"_s, u"BitTorrent"_s}},
                                  });
}

// The two confirmations French lacks answer in English, by member and by key, with the same node on every read.
TEST(FrenchCatalogue, DeepLinkConfirmationsFallBackToEnglish) {
    const Translations& t = french();
    // The reference matters: a copy would have an address of its own and the next comparison would
    // fail.
    const auto& addProfile = t.dialogs.confirmation.addProfileByDeepLinkWarning;
    EXPECT_EQ(&addProfile, &t.dialogs.confirmation.addProfileByDeepLinkWarning);
    EXPECT_EQ(addProfile.title(), u"Add profile?"_s);
    // The host is set into the English sentence, so the fallback carries its parameter along and
    // does not just supply fixed words.
    EXPECT_EQ(addProfile.message(u"exemple.fr"_s),
              u"An external link from "_s + quoted(u"exemple.fr"_s) +
                  u" is requesting to add a new profile. Do you want to import it?"_s);
    EXPECT_EQ(t.dialogs.confirmation.importRouteRuleByDeepLinkWarning.title(), u"Import route-rule?"_s);
    EXPECT_EQ(
        t.dialogs.confirmation.importRouteRuleByDeepLinkWarning.message(),
        u"Importing route rules from untrusted sources can be a security risk\nOnly proceed if you trust this link"_s);

    expectLookup(t, {u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"Add profile?"_s});
    expectLookup(t, {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.title", u"Import route-rule?"_s});
    const auto message = std::get<ParameterisedText>(t[u"dialogs.confirmation.addProfileByDeepLinkWarning.message"]);
    // The key gives a callable with named arguments, the member takes a plain one; both must end
    // in the same English sentence.
    EXPECT_EQ(message({{u"host"_s, u"exemple.fr"_s}}), addProfile.message(u"exemple.fr"_s));
}

// Adds nothing of its own; TEST_P needs a class derived from TestWithParam that names the case
// type.
class FrenchLookup : public ::testing::TestWithParam<LookupCase> {};

// Runs once for each case listed below; a case with nullopt expects no text at all.
TEST_P(FrenchLookup, AnswersKeysOnly) {
    expectLookup(french(), GetParam());
}

// A key must lead to a single text, so one that stops at a group, such as pages.settings, finds
// nothing. The trailing dot counts: "protocol." gives "Tous", while "protocol" names the whole
// map. The group addProfileByDeepLinkWarning finds nothing either, though its title is filled in
// from English. GoogleTest numbers the cases from 0, so one put in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    FrenchCatalogue, FrenchLookup,
    ::testing::Values(LookupCase{u"pages.settings.chain.psiphon.regions.auto", u"Automatique"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.protocol.", u"Tous"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe",
                                 u"Suffixe de domaine"_s},
                      LookupCase{u"dialogs.noActiveProfile.helpBtn.url", u""_s},
                      LookupCase{u"dialogs.unknownDomainsWarning.title", u"Avertissement de lien externe"_s},
                      LookupCase{u"common.kContinue", u"Continuer"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.protocol", std::nullopt},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle", std::nullopt},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", std::nullopt},
                      LookupCase{u"dialogs.confirmation", std::nullopt},
                      LookupCase{u"dialogs.confirmation.addProfileByDeepLinkWarning", std::nullopt},
                      LookupCase{u"pages.settings", std::nullopt}));

// Fixes blanks and wordings that a tidy-up could easily level. "Version actuelle : " ends with a
// blank and "Type :" does not. The application mode reads "Toutes" where common.all reads "Tous",
// and the DNS strategy reads "Auto" where common.auto reads "Automatique".
TEST(FrenchCatalogue, FixedTextsStandAsWritten) {
    expectTexts(
        french(),
        {
            {u"common.appTitle", u"Zel VPN"_s},
            {u"intro.info", u"Reliable VPN service for work and life"_s},
            {u"pages.about.termsAndConditions", u"Conditions d'utilisation"_s},
            {u"dialogs.proxyInfo.type", u"Type :"_s},
            {u"dialogs.proxyInfo.port", u"Port :"_s},
            {u"dialogs.proxyInfo.postalCode", u"Code postal :"_s},
            {u"dialogs.proxyInfo.isGroup", u"Est un groupe"_s},
            {u"dialogs.windowClosing.alertMessage", u"Masquer ou quitter l'application ?"_s},
            {u"pages.proxies.delay.testing", u"Latence : test en cours..."_s},
            {u"dialogs.newVersion.currentVersion", u"Version actuelle : "_s},
            {u"dialogs.newVersion.newVersion", u"Nouvelle version : "_s},
            {u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"Vous êtes sur le point de visiter :"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.modes.all", u"Toutes"_s},
            {u"pages.settings.dns.domainStrategy.auto", u"Auto"_s},
            {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Stratégie de Balancer"_s},
            {u"pages.settings.routing.generalOptions.regions.cn", u"Chine (cn)"_s},
            {u"pages.settings.routing.generalOptions.regions.other", u"Autre"_s},
            {u"pages.settings.chain.psiphon.regions.gb", u"Royaume-Uni (gb)"_s},
            {u"pages.settings.chain.psiphon.regions.kIn", u"Inde (in)"_s},
            {u"pages.settings.routing.routeRule.rule.validPortRangeEx", u"80 ou 1:65000"_s},
            {u"pages.settings.routing.routeRule.rule.validProcessNameEx", u"Chrome.exe ou google chrome ou chrome"_s},
            {u"pages.settings.routing.routeRule.rule.validDomainSuffixEx", u".com ou .ir"_s},
        });
    // Ties one wording to the keys that carry it: "Quitter" has to stand under both quit and exit,
    // so changing one of them alone fails.
    expectSharedWordings(
        french(),
        {
            {u"Quitter"_s, {u"common.quit", u"common.exit"}},
            {u"Ignorer"_s, {u"common.discard", u"common.ignore"}},
            {u"Mettre à jour"_s, {u"common.update", u"dialogs.newVersion.updateNow"}},
            {u"Dernière mise à jour"_s, {u"pages.profileDetails.lastUpdate", u"dialogs.sortProfiles.sort.lastUpdate"}},
            {u"Envoi"_s, {u"components.stats.uplink", u"components.subscriptionInfo.upload"}},
            {u"Tous"_s, {u"common.all"}},
            {u"Automatique"_s, {u"common.auto"}},
        });
    // The pattern asks for a name that starts with no blank, then a space and a two-letter
    // lower-case code in brackets at the end. "Royaume-Uni (gb)" matches and captures gb; "Autre"
    // would not match.
    expectCountryEntries(french(), QRegularExpression(u"^\\S.* \\(([a-z]{2})\\)$"_s));
    EXPECT_TRUE(french().text(u"pages.settings.chain.levels.app.msg"_s).contains(u"bypass"_s));
    EXPECT_TRUE(french().text(u"pages.settings.routing.routeRule.empty"_s).contains(u"\n\n"_s));
    EXPECT_TRUE(french().text(u"dialogs.noActiveProfile.msg"_s).contains(u"\n\n"_s));
}

// Finds texts left in English by accident. An untranslated text appears as an extra key, and a
// listed key that gets its own French wording goes missing, so either change calls for an edit of
// the list.
TEST(FrenchCatalogue, KeepsTheEnglishTextOfTheListedKeysOnly) {
    const QSet<QString> listed{
        u"common.appTitle"_s,
        u"common.version"_s,
        u"common.ok"_s,
        u"common.pause"_s,
        u"common.url"_s,
        u"common.warp"_s,
        u"common.fragment"_s,
        u"common.psiphon"_s,
        u"common.configuration"_s,
        u"common.interval.minute"_s,
        u"intro.info"_s,
        u"pages.settings.routing.routeRule.rule.validUrlEx"_s,
        u"pages.settings.routing.routeRule.rule.validProcessPathEx"_s,
        u"pages.settings.routing.routeRule.rule.outbound.proxy"_s,
        u"pages.settings.routing.routeRule.rule.outbound.direct"_s,
        u"pages.settings.routing.routeRule.rule.network.tcp"_s,
        u"pages.settings.routing.routeRule.rule.network.udp"_s,
        u"pages.settings.routing.routeRule.rule.protocol.tls"_s,
        u"pages.settings.routing.routeRule.rule.protocol.http"_s,
        u"pages.settings.routing.routeRule.rule.protocol.quic"_s,
        u"pages.settings.routing.routeRule.rule.protocol.stun"_s,
        u"pages.settings.routing.routeRule.rule.protocol.dns"_s,
        u"pages.settings.routing.routeRule.rule.protocol.bittorrent"_s,
        u"pages.settings.routing.generalOptions.regions.ir"_s,
        u"pages.settings.routing.generalOptions.regions.af"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.roundRobin"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.consistentHash"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.stickySession"_s,
        u"pages.settings.routing.generalOptions.perAppProxy.modes.proxy"_s,
        u"pages.settings.routing.predefinedRules.ads.description"_s,
        u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
        u"pages.settings.dns.title"_s,
        u"pages.settings.dns.domainStrategy.auto"_s,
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
        u"pages.settings.chain.levels.app.title"_s,
        u"pages.settings.chain.warp.port"_s,
        u"pages.settings.chain.psiphon.regions.ca"_s,
        u"pages.settings.chain.psiphon.regions.fr"_s,
        u"pages.settings.chain.psiphon.regions.pt"_s,
        u"components.subscriptionInfo.profileSupport"_s,
        u"dialogs.noActiveProfile.helpBtn.url"_s,
    };
    // A set drops duplicates silently, so a key listed twice would leave the size short. The
    // assertion ends the test before it compares against such a list.
    ASSERT_EQ(listed.size(), 50);
    QSet<QString> equal = keysEqualToEnglish(french());
    // The fallback texts are English and so turn up as equal. remove() returns true only if the
    // key was there, so the loop checks the fallback while it takes those keys out of the
    // comparison.
    for (const QString& key : deepLinkWarningKeys)
        EXPECT_TRUE(equal.remove(key)) << key.toStdString();
    EXPECT_EQ(equal, listed);
}

// A colon, question mark or semicolon takes one ordinary space before it; only the example hints (a port range, a
// web address, a drive letter) write colons without one. Apostrophes are straight, digits ASCII.
TEST(FrenchCatalogue, SpacesPunctuationTheFrenchWay) {
    // Looks at the pieces French holds itself, not at finished sentences. An English fallback such
    // as "Add profile?" would break the blank rule below, so it must not be among them.
    for (const TextKeyInfo& info : textKeyTable()) {
        const std::string key = info.key.toString().toStdString();
        for (const QString& piece : ownPieces(AppLocale::fr, info)) {
            // U+00A0 and U+202F are the no-break spaces that French typesetting often puts before
            // these marks. On screen they pass for a blank, so they are looked for by code point.
            EXPECT_FALSE(piece.contains(QChar(0x00A0)) || piece.contains(QChar(0x202F))) << key;
            EXPECT_FALSE(piece.contains(QChar(0x2019))) << key;
            // isDigit() accepts decimal digits of other scripts too; the bound of 127 narrows it
            // to 0 to 9.
            for (QChar c : piece)
                EXPECT_FALSE(c.isDigit() && c.unicode() > 127) << key;
            // The example hints leave only here, so the checks for blanks, apostrophes and digits
            // above hold for them as well.
            if (info.key.endsWith(u"Ex"))
                continue;
            for (qsizetype i = 0; i < piece.size(); ++i) {
                if (piece[i] == u':' || piece[i] == u'?' || piece[i] == u';') {
                    // The blank has to sit in the same piece as the mark. The question for
                    // deleting a rule ends in the piece " ?" after the quoted name; a piece
                    // starting with the mark itself fails, because i > 0 is false.
                    EXPECT_TRUE(i > 0 && piece[i - 1] == u' ') << key << ": " << piece.toStdString();
                }
            }
        }
    }
}
