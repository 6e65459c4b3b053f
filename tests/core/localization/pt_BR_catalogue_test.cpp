/*
 * Checks the Brazilian Portuguese catalogue from two sides. Most tests read the built root that
 * portuguese() returns, through typed members or through dotted keys, and compare whole strings,
 * so a change of wording in the catalogue needs the same change here. The orthography test goes to
 * the catalogue itself and walks its written texts with their paths. Checks that the Russian tests
 * share, such as those for maps and country names, are in the support header, and only the
 * expected values stand here.
 */
#include "catalogue_test_support.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;

namespace {

// Passes the reference on without a copy, so builtRoot has to return an object that outlives the
// call. The tests hold references into it, such as t and rule, for their whole length.
const Translations& portuguese() {
    return builtRoot(AppLocale::ptBr);
}

// A key that is absent, or that holds a plural, parameterised or rich text, gives the marker
// instead of an exception from std::get. The comparison then fails with a readable value and the
// test goes on to its next check.
QString textAt(QStringView key) {
    const FlatValue value = portuguese()[key];
    return std::holds_alternative<QString>(value) ? std::get<QString>(value) : u"<no text>"_s;
}

} // namespace

TEST(BrazilianPortugueseCatalogue, BuildsEveryParameterisedPluralAndLinkedText) {
    const Translations& t = portuguese();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // Each pair is the built text and the expected one. The plural rules put 1000000 in the many
    // category for Portuguese, apart from 2, yet both must read "dias", and the number is written
    // without grouping marks. remainingDuration takes a count or a ready text such as ∞.
    // remainingTrafficSemanticLabel takes the used amount first and the total second; both are
    // strings, so a swap would compile and show only in the sentence.
    const std::vector<std::pair<QString, QString>> cases{
        {t.common.interval.day(0), u""_s},
        {t.common.interval.day(1), u"1 dia"_s},
        {t.common.interval.day(2), u"2 dias"_s},
        {t.common.interval.day(1000000), u"1000000 dias"_s},
        {t.common.interval.day(2000000), u"2000000 dias"_s},
        {t.common.interval.hour(0), u""_s},
        {t.common.interval.hour(1), u"1 hora"_s},
        {t.common.interval.hour(2), u"2 horas"_s},
        {t.common.interval.hour(23), u"23 horas"_s},
        {t.pages.proxies.delay.result(120), u"Latência: 120ms"_s},
        {t.pages.profiles.activeProfileName(u"Casa"_s), u"Nome do perfil ativo: \"Casa\"."_s},
        {t.pages.profiles.nonActiveProfileName(u"Casa"_s), u"Selecionar \"Casa\" como perfil ativo"_s},
        {t.pages.profiles.freeSubNotFoundForRegion(u"ir"_s),
         u"Nenhuma assinatura gratuita encontrada para a região \"ir\""_s},
        {t.pages.profiles.msg.update.successNamed(u"Casa"_s), u"\"Casa\" atualizado com sucesso"_s},
        {t.pages.profiles.msg.update.failureNamed(u"Casa"_s), u"Falha ao atualizar \"Casa\""_s},
        {t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         u"Seleção automática não encontrada para a região \"cn\""_s},
        {t.components.subscriptionInfo.remainingDuration(12), u"12 dias restantes"_s},
        {t.components.subscriptionInfo.remainingDuration(u"∞"_s), u"∞ dias restantes"_s},
        {t.components.subscriptionInfo.remainingTrafficSemanticLabel(u"1 GB"_s, u"10 GB"_s),
         u"1 GB de 10 GB de tráfego consumido"_s},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s),
         u"Tem certeza de que deseja excluir a regra \"Ads\"?"_s},
        {t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         u"Um link externo de \"example.com\" está solicitando adicionar um novo perfil. Deseja importá-lo?"_s},
        {rule.validUrl(), u"\"URL\" válido como\nhttps://example.com"_s},
        {rule.validProcessName(), u"\"Nome do Processo\" válido como\nChrome.exe ou google chrome ou chrome"_s},
        {rule.validProcessPath(),
         u"\"Caminho do Processo\" válido como\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validPortRange(), u"\"Porta\" ou \"Intervalo de Portas\" válido como\n80 ou 1:65000"_s},
        {rule.validIpCidr(), u"IP CIDR válido como\n1.1.1.1 ou 192.168.1.0/24"_s},
        {rule.validDomain(), u"\"Domínio\" válido como\nExample.com ou www.example.com"_s},
        {rule.validDomainSuffix(), u"\"Sufixo de Domínio\" válido como\n.com ou .ir"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"Automático"_s},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(BrazilianPortugueseCatalogue, LookupGivesTheSameTextsAndOperations) {
    const Translations& t = portuguese();
    EXPECT_EQ(textAt(u"dialogs.newVersion.msg"),
              u"Uma nova versão do Zel VPN está disponível. Deseja atualizar agora?"_s);
    // The key ends in its dot because the entry's own name after "protocol." is empty; a lookup
    // that dropped the last empty segment would miss it.
    EXPECT_EQ(textAt(u"pages.settings.routing.routeRule.rule.protocol."), u"Todos"_s);
    // Map keys are matched letter for letter: domain_suffixe has a text, and domain_suffix, in the
    // list of absent keys below, must find nothing.
    EXPECT_EQ(textAt(u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe"), u"Sufixo de domínio"_s);
    // Compared with the typed member and not with a literal, so both keys must go on sharing one
    // wording. The member is called auto_ because auto is a C++ keyword; the lookup key keeps the
    // plain word.
    EXPECT_EQ(textAt(u"pages.settings.chain.psiphon.regions.auto"), t.common.auto_());
    // One key is misspelt, one stops at the map "network" without naming an entry, and one is
    // unknown. All three must give monostate.
    for (const char16_t* absent : {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix",
                                   u"pages.settings.routing.routeRule.rule.network", u"common.noSuchKey"}) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(t[absent])) << QString::fromUtf16(absent).toStdString();
    }

    // std::get throws if the key holds another kind of value, which fails the test at once. The
    // plural found by key must agree with the typed member for each count.
    const auto day = std::get<PluralText>(t[u"common.interval.day"]);
    for (qint64 n : {0, 1, 2, 1000000})
        EXPECT_EQ(day(n), t.common.interval.day(n)) << n;
    // Arguments go in by name here, not by position as with a typed member, so the names region
    // and duration are part of what these checks fix.
    const auto lookupOnly =
        std::get<ParameterisedText>(t[u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"]);
    EXPECT_EQ(lookupOnly({{u"region"_s, u"ru"_s}}),
              u"A função de seleção automática para o proxy por aplicativo foi desativada devido à mudança de região "
              u"para \"ru\""_s);
    const auto durationNew = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingDurationNew"]);
    EXPECT_EQ(durationNew({{u"duration"_s, u"30"_s}}), u"30 dias"_s);
}

TEST(BrazilianPortugueseCatalogue, RichTextsHandTheirWordsToTheBuildersInOrder) {
    const Translations& t = portuguese();
    // The builder from marking puts its own name and a colon before the words it receives, so
    // "tap:Termos e Condições" shows both which builder ran and what it was given. The outer span
    // has no text of its own; the words are in its children.
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s));
    EXPECT_TRUE(intro.text.isEmpty());
    EXPECT_EQ(childTexts(intro), (QStringList{u"Ao continuar, você concorda com os "_s, u"tap:Termos e Condições"_s}));

    // Plain and linked parts alternate in five children. If the two builders were swapped, the
    // prefixes tos and privacy would sit on the wrong words.
    EXPECT_EQ(childTexts(t.dialogs.warpLicense.description(marking(u"tos"_s), marking(u"privacy"_s))),
              (QStringList{u"O Cloudflare WARP é um provedor de VPN WireGuard gratuito. Ao ativar esta opção, você "
                           u"concorda com os "_s,
                           u"tos:Termos de Serviço"_s, u" e a "_s, u"privacy:Política de Privacidade"_s,
                           u" do Cloudflare WARP."_s}));
    EXPECT_EQ(
        childTexts(t.dialogs.psiphonLicense.description(marking(u"tos"_s), marking(u"privacy"_s))),
        (QStringList{u"Ao usar o Psiphon, você concorda com os "_s, u"tos:Termos de Serviço"_s, u" e reconhece a "_s,
                     u"privacy:Política de Privacidade"_s, u". Por favor, leia-os atentamente antes de continuar."_s}));
}

TEST(BrazilianPortugueseCatalogue, MapsKeepTheirEntriesInOrder) {
    // Designated initialisers have to follow the order in which RouteRuleMaps declares its
    // members, so tileTitle, outbound, network and protocol cannot be rearranged here alone.
    expectRouteRuleMaps(portuguese(),
                        RouteRuleMaps{
                            .tileTitle = {{u"name"_s, u"Nome"_s},
                                          {u"outbound"_s, u"Saída se corresponder"_s},
                                          {u"rule_set"_s, u"URL do conjunto de regras"_s},
                                          {u"package_name"_s, u"Nomes dos pacotes"_s},
                                          {u"process_name"_s, u"Nomes dos processos"_s},
                                          {u"process_path"_s, u"Caminhos dos processos"_s},
                                          {u"network"_s, u"Redes"_s},
                                          {u"port_range"_s, u"Portas de destino"_s},
                                          {u"source_port_range"_s, u"Portas de origem"_s},
                                          {u"protocol"_s, u"Protocolo"_s},
                                          {u"ip_cidr"_s, u"IP CIDR de destino"_s},
                                          {u"source_ip_cidr"_s, u"IP CIDR de origem"_s},
                                          {u"domain"_s, u"Domínio"_s},
                                          {u"domain_suffixe"_s, u"Sufixo de domínio"_s},
                                          {u"domain_keyword"_s, u"Palavra-chave de domínio"_s},
                                          {u"domain_regex"_s, u"Expressão regular de domínio"_s}},
                            .outbound = {{u"proxy"_s, u"Proxy"_s},
                                         {u"direct"_s, u"Direto"_s},
                                         {u"direct_with_fragment"_s, u"Direto com fragmento"_s},
                                         {u"block"_s, u"Bloquear"_s}},
                            .network = {{u"all"_s, u"Todos"_s}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}},
                            .protocol = {{u""_s, u"Todos"_s},
                                         {u"tls"_s, u"TLS"_s},
                                         {u"http"_s, u"HTTP"_s},
                                         {u"quic"_s, u"QUIC"_s},
                                         {u"stun"_s, u"STUN"_s},
                                         {u"dns"_s, u"DNS"_s},
                                         {u"bittorrent"_s, u"BitTorrent"_s}},
                        });
}

// The texts whose form the language fixes, as written.
TEST(BrazilianPortugueseCatalogue, HoldsTheFixedTexts) {
    // Two keys may share a wording, as quit and exit do with "Sair", and each is still listed. The
    // key kIn belongs to the text with the code "in". The two version labels end in a space that
    // is part of the text, so trimming it would fail the test.
    const std::vector<std::pair<const char16_t*, QString>> cases{
        {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Estratégia de Balancer"_s},
        {u"pages.settings.general.hapticFeedback", u"Feedback tátil"_s},
        {u"dialogs.proxyInfo.fullTag", u"Tag completa:"_s},
        {u"pages.profiles.share.showUrlQr", u"Mostrar QR code da URL"_s},
        {u"pages.settings.inbound.qrCode", u"Código QR"_s},
        {u"common.quit", u"Sair"_s},
        {u"common.exit", u"Sair"_s},
        {u"common.ignore", u"Ignorar"_s},
        {u"pages.settings.routing.generalOptions.perAppProxy.modes.bypass", u"Ignorar"_s},
        {u"pages.profileDetails.lastUpdate", u"Última atualização"_s},
        {u"dialogs.sortProfiles.sort.lastUpdate", u"Última atualização"_s},
        {u"common.auto", u"Automático"_s},
        {u"pages.settings.dns.domainStrategy.auto", u"Automático"_s},
        {u"pages.settings.routing.generalOptions.regions.ir", u"Irã (ir)"_s},
        {u"pages.settings.routing.generalOptions.regions.tr", u"Turquia (tr)"_s},
        {u"pages.settings.routing.generalOptions.regions.br", u"Brasil (br)"_s},
        {u"pages.settings.routing.generalOptions.regions.other", u"Outro"_s},
        {u"pages.settings.chain.psiphon.regions.kIn", u"Índia (in)"_s},
        {u"pages.about.termsAndConditions", u"Termos e Condições"_s},
        {u"dialogs.newVersion.currentVersion", u"Versão atual: "_s},
        {u"dialogs.newVersion.newVersion", u"Nova versão: "_s},
    };
    expectTexts(portuguese(), cases);

    // Line breaks stand where English has them.
    EXPECT_EQ(textAt(u"pages.settings.routing.routeRule.empty").count(u"\n\n"_s), 1);
    // One double break and two breaks in all mean that both stand together as a single blank line.
    // A missing key would fail too, since the marker from textAt has no line break.
    EXPECT_EQ(textAt(u"pages.settings.routing.routeRule.empty").count(u'\n'), 2);
    EXPECT_EQ(textAt(u"dialogs.noActiveProfile.msg").count(u"\n\n"_s), 1);
    EXPECT_EQ(textAt(u"dialogs.noActiveProfile.msg").count(u'\n'), 2);
    EXPECT_EQ(textAt(u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message").count(u'\n'), 1);
}

TEST(BrazilianPortugueseCatalogue, EqualsEnglishExactlyWhereStated) {
    // Each prefix ends in its dot: rule + "validUrlEx" gives
    // "pages.settings.routing.routeRule.rule.validUrlEx".
    const QString rule = u"pages.settings.routing.routeRule.rule."_s;
    const QString general = u"pages.settings.routing.generalOptions."_s;
    const QString inbound = u"pages.settings.inbound."_s;
    const QString tls = u"pages.settings.tlsTricks."_s;
    // Besides protocol and product names, this holds words that Portuguese writes as English does.
    // That is why the proxy entries are here but not in the Russian set, where the word is
    // "Прокси".
    const QSet<QString> expected{
        u"common.appTitle"_s,
        u"common.ok"_s,
        u"common.url"_s,
        u"common.warp"_s,
        u"common.psiphon"_s,
        u"common.interval.none"_s,
        u"intro.info"_s,
        u"pages.proxies.title"_s,
        rule + u"validUrlEx"_s,
        rule + u"validProcessPathEx"_s,
        rule + u"outbound.proxy"_s,
        rule + u"network.tcp"_s,
        rule + u"network.udp"_s,
        rule + u"protocol.tls"_s,
        rule + u"protocol.http"_s,
        rule + u"protocol.quic"_s,
        rule + u"protocol.stun"_s,
        rule + u"protocol.dns"_s,
        rule + u"protocol.bittorrent"_s,
        general + u"regions.cn"_s,
        general + u"balancerStrategy.roundRobin"_s,
        general + u"balancerStrategy.consistentHash"_s,
        general + u"balancerStrategy.stickySession"_s,
        general + u"perAppProxy.modes.proxy"_s,
        u"pages.settings.dns.title"_s,
        inbound + u"serviceModes.tun"_s,
        inbound + u"shortServiceModes.proxy"_s,
        inbound + u"shortServiceModes.tun"_s,
        inbound + u"tunImplementations.gvisor"_s,
        tls + u"packetsTlsHello"_s,
        tls + u"packets1_1"_s,
        tls + u"packets1_2"_s,
        tls + u"packets1_3"_s,
        tls + u"packets1_4"_s,
        tls + u"packets1_5"_s,
        u"pages.settings.chain.levels.app.title"_s,
        u"pages.settings.chain.psiphon.regions.pt"_s,
        u"components.subscriptionInfo.upload"_s,
        u"components.subscriptionInfo.download"_s,
        u"dialogs.proxyInfo.host"_s,
        u"dialogs.proxyInfo.ip"_s,
        u"dialogs.proxyInfo.asn"_s,
        u"dialogs.proxyInfo.download"_s,
        u"dialogs.proxyInfo.upload"_s,
        u"dialogs.noActiveProfile.helpBtn.url"_s,
        u"pages.settings.routing.predefinedRules.ads.description"_s,
        u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
    };
    // A QSet drops repeats silently, so the count catches a key listed twice. Adding or removing a
    // key means changing this number as well.
    EXPECT_EQ(expected.size(), 47);
    expectEnglishTextsExactly(portuguese(), expected);
}

// Quotes are straight double quotation marks, progress is three full stops, the feature is "fragmento" and the
// example hints join with "ou".
TEST(BrazilianPortugueseCatalogue, FollowsItsOrthography) {
    const auto catalogue = builtCatalogue(AppLocale::ptBr);
    // Stops the test here on failure, because the loop dereferences the catalogue.
    ASSERT_TRUE(catalogue);
    // The word boundaries and the exact case keep Portuguese words out: "Fragmento" goes on after
    // the t, and the "or" in "por" follows a letter.
    const QRegularExpression englishWords(u"\\b(Fragment|or)\\b"_s);
    for (const WrittenText& text : writtenTexts(*catalogue)) {
        const std::string path = text.path.toStdString();
        EXPECT_FALSE(text.text.contains(u'…')) << path;
        EXPECT_FALSE(text.text.contains(englishWords)) << path;
        // Single marks are in the list too, so a curly apostrophe is refused along with curly and
        // angle quotes.
        for (QChar quote : {u'“', u'”', u'«', u'»', u'‘', u'’'})
            EXPECT_FALSE(text.text.contains(quote)) << path;
    }
}

TEST(BrazilianPortugueseCatalogue, NamesEachRegionWithItsCode) {
    // The name starts with a capital and has no parentheses; then come one space and two
    // lower-case letters in parentheses, which the pattern captures. "Irã (ir)" matches and yields
    // "ir". Texts without a code, such as "Outro" and "Automático", do not fit this pattern.
    expectCountryEntries(portuguese(), QRegularExpression(u"^\\p{Lu}[^()]* \\(([a-z]{2})\\)$"_s));
}
