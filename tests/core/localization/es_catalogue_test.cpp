/*
 * Checks the built-in Spanish catalogue from several sides: the typed members, the lookup by key,
 * the rich texts, the maps, the parsed entries and the comparison with English. The tests that
 * read rendered texts share one root through spanish(), while the orthography test reads the
 * parsed entries, where placeholders still stand for the arguments. No test changes what another
 * reads, so they can run in any order. The expected texts are spelt out in full, so any change of
 * wording in the catalogue must be made here too.
 */
#include "catalogue_test_support.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;

namespace {

// builtRoot builds the root once for the whole test binary, so calling this in every test costs
// nothing more and the reference can be kept for the length of a test.
const Translations& spanish() {
    return builtRoot(AppLocale::es);
}

// Gives the marker "<no text>" when the key leads to anything but a plain string. A missing key,
// or one that leads to an operation, then shows up in the failure message and cannot be mistaken
// for a text that is really empty.
QString textAt(QStringView key) {
    const FlatValue value = spanish()[key];
    return std::holds_alternative<QString>(value) ? std::get<QString>(value) : u"<no text>"_s;
}

} // namespace

// Goes through the typed members, where a parameter is a function argument and a linked text is a
// call without arguments. The compiler therefore checks that the members exist, and the test
// checks what they return.
TEST(SpanishCatalogue, BuildsEveryParameterisedPluralAndLinkedText) {
    const Translations& t = spanish();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // The counts cover the edges of the plural forms: 0 gives an empty text, 1 the singular, and
    // the others the plural. A million is included because CLDR puts it in a category of its own
    // for Spanish, "many", yet it must still read "días", with its digits ungrouped.
    // remainingDuration is called with a number and with a string, since "∞" cannot be passed as a
    // count. The linked rule texts join a Spanish first line and an example hint after a line
    // break, and the hints keep the English "or".
    const std::vector<std::pair<QString, QString>> cases{
        {t.common.interval.day(0), u""_s},
        {t.common.interval.day(1), u"1 día"_s},
        {t.common.interval.day(2), u"2 días"_s},
        {t.common.interval.day(30), u"30 días"_s},
        {t.common.interval.day(1000000), u"1000000 días"_s},
        {t.common.interval.hour(0), u""_s},
        {t.common.interval.hour(1), u"1 hora"_s},
        {t.common.interval.hour(23), u"23 horas"_s},
        {t.pages.proxies.delay.result(85), u"Latencia: 85ms"_s},
        {t.pages.profiles.activeProfileName(u"Casa"_s), u"Nombre del perfil activo: \"Casa\"."_s},
        {t.pages.profiles.nonActiveProfileName(u"Casa"_s), u"Seleccionar \"Casa\" como perfil activo"_s},
        {t.pages.profiles.freeSubNotFoundForRegion(u"ir"_s),
         u"No se encontró ninguna suscripción gratuita para la región \"ir\""_s},
        {t.pages.profiles.msg.update.successNamed(u"Casa"_s), u"\"Casa\" actualizado con éxito"_s},
        {t.pages.profiles.msg.update.failureNamed(u"Casa"_s), u"Error al actualizar \"Casa\""_s},
        {t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         u"No se encontró selección automática para la región \"cn\""_s},
        {t.components.subscriptionInfo.remainingDuration(12), u"12 días restantes"_s},
        {t.components.subscriptionInfo.remainingDuration(u"∞"_s), u"∞ días restantes"_s},
        {t.components.subscriptionInfo.remainingTrafficSemanticLabel(u"1 GB"_s, u"10 GB"_s),
         u"1 GB de 10 GB de tráfico consumido"_s},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s),
         u"¿Estás seguro de que quieres eliminar la regla \"Ads\"?"_s},
        {t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         u"Un enlace externo de \"example.com\" está solicitando añadir un nuevo perfil. ¿Quieres importarlo?"_s},
        {rule.validUrl(), u"\"URL\" válida como\nhttps://example.com"_s},
        {rule.validProcessName(), u"\"Nombre de proceso\" válido como\nChrome.exe or google chrome or chrome"_s},
        {rule.validProcessPath(),
         u"\"Ruta de proceso\" válida como\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validPortRange(), u"\"Puerto\" o \"Rango de puertos\" válido como\n80 or 1:65000"_s},
        {rule.validIpCidr(), u"IP CIDR válido como\n1.1.1.1 or 192.168.1.0/24"_s},
        {rule.validDomain(), u"\"Dominio\" válido como\nExample.com or www.example.com"_s},
        {rule.validDomainSuffix(), u"\"Sufijo de dominio\" válido como\n.com or .ir"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"Automático"_s},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every wrong text. The
    // expected text in the message tells which case failed.
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

// The lookup takes a key as a string and returns a variant, so the test checks both the text and
// which alternative a key gives: a string, a plural operation, a parameterised operation or
// nothing.
TEST(SpanishCatalogue, LookupGivesTheSameTextsAndOperations) {
    const Translations& t = spanish();
    EXPECT_EQ(textAt(u"dialogs.newVersion.msg"),
              u"Hay disponible una nueva versión de Zel VPN. ¿Quieres actualizar ahora?"_s);
    // The path ends in a dot because the map entry for all protocols has an empty key: "protocol",
    // the dot, then nothing.
    EXPECT_EQ(textAt(u"pages.settings.routing.routeRule.rule.protocol."), u"Todos"_s);
    // The entry is spelt "domain_suffixe" in the map, and the lookup matches it letter for letter.
    // The usual spelling stands among the absent keys below, so correcting only one side would
    // fail here.
    EXPECT_EQ(textAt(u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe"), u"Sufijo de dominio"_s);
    // A linked text comes out of the lookup as a finished string, and it must be the same one that
    // the typed member builds.
    EXPECT_EQ(textAt(u"pages.settings.routing.routeRule.rule.validPortRange"),
              t.pages.settings.routing.routeRule.rule.validPortRange());
    // These paths fail for different reasons: a misspelt map entry, a whole map, a node that only
    // groups other keys, the node above the interval texts, and a name that does not exist.
    for (const char16_t* absent : {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix",
                                   u"pages.settings.routing.routeRule.rule.tileTitle", u"pages.settings",
                                   u"common.interval", u"common.noSuchKey"}) {
        // The lookup reports a missing text as std::monostate, not as an empty string, which would
        // look like one of the texts that are empty on purpose.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(t[absent])) << QString::fromUtf16(absent).toStdString();
    }

    // std::get throws if the key gives another alternative. GoogleTest turns that exception into a
    // failure of this test, so no separate check of the kind is needed.
    const auto day = std::get<PluralText>(t[u"common.interval.day"]);
    EXPECT_EQ(day(1), u"1 día"_s);
    EXPECT_EQ(day(2), u"2 días"_s);
    const auto lookupOnly =
        std::get<ParameterisedText>(t[u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"]);
    // Here the arguments go by name in a hash, unlike the typed members, which take them by
    // position. The name must match the placeholder in the catalogue's text.
    EXPECT_EQ(lookupOnly({{u"region"_s, u"ru"_s}}),
              u"La función de selección automática para el proxy por aplicación se ha desactivado debido al cambio de "
              u"región a \"ru\""_s);
    // This text is parameterised, not plural: the duration is a string put in front of a fixed
    // "días", so no form is chosen by the count.
    const auto durationNew = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingDurationNew"]);
    EXPECT_EQ(durationNew({{u"duration"_s, u"30"_s}}), u"30 días"_s);
}

// A rich text becomes a span with children: pieces of plain text, and between them the spans that
// the builders return. marking puts its mark before the words it receives, so "tap:Términos y
// condiciones" proves both which builder was called and which words it was given.
TEST(SpanishCatalogue, RichTextsHandTheirWordsToTheBuildersInOrder) {
    const Translations& t = spanish();
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s));
    // The outer span has no text of its own. If it had, those words would be missing from the
    // child texts compared below.
    EXPECT_TRUE(intro.text.isEmpty());
    // The sentence ends with the tappable words, so there are exactly two children and no empty
    // piece after them. The space before the link belongs to the plain piece, not to the link.
    EXPECT_EQ(childTexts(intro), (QStringList{u"Al continuar, aceptas los "_s, u"tap:Términos y condiciones"_s}));

    // Two different marks show that the builders are not swapped: the first argument must receive
    // the terms of service and the second the privacy policy. The five children, read in order
    // without their marks, give the whole sentence.
    EXPECT_EQ(childTexts(t.dialogs.warpLicense.description(marking(u"tos"_s), marking(u"privacy"_s))),
              (QStringList{u"Cloudflare WARP es un proveedor de VPN WireGuard gratuito. Al habilitar esta opción, "
                           u"aceptas los "_s,
                           u"tos:Términos de servicio"_s, u" y la "_s, u"privacy:Política de privacidad"_s,
                           u" de Cloudflare WARP."_s}));
    // The full stop after the last link opens the final plain piece, so the tappable words end
    // without punctuation.
    EXPECT_EQ(
        childTexts(t.dialogs.psiphonLicense.description(marking(u"tos"_s), marking(u"privacy"_s))),
        (QStringList{u"Al usar Psiphon, aceptas los "_s, u"tos:Términos de servicio"_s, u" y reconoces la "_s,
                     u"privacy:Política de privacidad"_s, u". Por favor, léelos detenidamente antes de continuar."_s}));
}

// The order is part of what is checked, so moving an entry in the catalogue fails the test even
// when its text stays the same.
TEST(SpanishCatalogue, MapsKeepTheirEntriesInOrder) {
    expectRouteRuleMaps(spanish(), RouteRuleMaps{
                                       .tileTitle = {{u"name"_s, u"Nombre"_s},
                                                     {u"outbound"_s, u"Salida si coincide"_s},
                                                     {u"rule_set"_s, u"URL del conjunto de reglas"_s},
                                                     {u"package_name"_s, u"Nombres de paquetes"_s},
                                                     {u"process_name"_s, u"Nombres de procesos"_s},
                                                     {u"process_path"_s, u"Rutas de procesos"_s},
                                                     {u"network"_s, u"Redes"_s},
                                                     {u"port_range"_s, u"Puertos de destino"_s},
                                                     {u"source_port_range"_s, u"Puertos de origen"_s},
                                                     {u"protocol"_s, u"Protocolo"_s},
                                                     {u"ip_cidr"_s, u"IP CIDR de destino"_s},
                                                     {u"source_ip_cidr"_s, u"IP CIDR de origen"_s},
                                                     {u"domain"_s, u"Dominio"_s},
                                                     {u"domain_suffixe"_s, u"Sufijo de dominio"_s},
                                                     {u"domain_keyword"_s, u"Palabra clave de dominio"_s},
                                                     {u"domain_regex"_s, u"Expresión regular de dominio"_s}},
                                       .outbound = {{u"proxy"_s, u"Proxy"_s},
                                                    {u"direct"_s, u"Directo"_s},
                                                    {u"direct_with_fragment"_s, u"Directo con Fragment"_s},
                                                    {u"block"_s, u"Bloquear"_s}},
                                       .network = {{u"all"_s, u"Todo"_s}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}},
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
TEST(SpanishCatalogue, HoldsTheFixedTexts) {
    const std::vector<std::pair<const char16_t*, QString>> cases{
        {u"common.ok", u"Aceptar"_s},
        {u"common.agree", u"Aceptar"_s},
        {u"common.quit", u"Salir"_s},
        {u"common.exit", u"Salir"_s},
        {u"components.stats.uplink", u"Subida"_s},
        {u"components.subscriptionInfo.upload", u"Subida"_s},
        {u"pages.profileDetails.lastUpdate", u"Última actualización"_s},
        {u"dialogs.sortProfiles.sort.lastUpdate", u"Última actualización"_s},
        {u"common.all", u"Todos"_s},
        {u"pages.settings.routing.generalOptions.perAppProxy.modes.all", u"Todo"_s},
        {u"common.auto", u"Automático"_s},
        {u"pages.settings.dns.domainStrategy.auto", u"Automático"_s},
        {u"pages.settings.tlsTricks.enable", u"Habilitar Fragment"_s},
        {u"pages.settings.tlsTricks.size", u"Tamaño de Fragment"_s},
        {u"pages.settings.tlsTricks.sleep", u"Retraso de Fragment"_s},
        {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Estrategia de Balancer"_s},
        {u"pages.settings.chain.levels.app.msg",
         u"Punto de inicio: El tráfico de tu app entra en la cadena aquí y pasa por las siguientes capas para "
         u"prepararse para el bypass final"_s},
        {u"dialogs.newVersion.currentVersion", u"Versión actual: "_s},
        {u"dialogs.newVersion.newVersion", u"Nueva versión: "_s},
        {u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"Estás a punto de visitar:"_s},
        {u"dialogs.proxyInfo.fullTag", u"Etiqueta completa:"_s},
        {u"dialogs.proxyInfo.type", u"Tipo:"_s},
        {u"dialogs.proxyInfo.testTime", u"Hora de la prueba:"_s},
        {u"dialogs.proxyInfo.testDelay", u"Latencia de la prueba:"_s},
        {u"dialogs.proxyInfo.isSelected", u"Seleccionado:"_s},
        {u"dialogs.proxyInfo.isGroup", u"Es un grupo"_s},
        {u"dialogs.proxyInfo.isSecure", u"Es seguro:"_s},
        {u"dialogs.proxyInfo.port", u"Puerto:"_s},
        {u"dialogs.proxyInfo.host", u"Host:"_s},
        {u"dialogs.proxyInfo.ip", u"IP:"_s},
        {u"dialogs.proxyInfo.countryCode", u"Código de país:"_s},
        {u"dialogs.proxyInfo.region", u"Región:"_s},
        {u"dialogs.proxyInfo.city", u"Ciudad:"_s},
        {u"dialogs.proxyInfo.asn", u"ASN:"_s},
        {u"dialogs.proxyInfo.organization", u"Organización:"_s},
        {u"dialogs.proxyInfo.location", u"Ubicación:"_s},
        {u"dialogs.proxyInfo.postalCode", u"Código postal:"_s},
        {u"dialogs.proxyInfo.download", u"Descarga:"_s},
        {u"dialogs.proxyInfo.upload", u"Subida:"_s},
        {u"pages.settings.routing.routeRule.empty",
         u"No se han añadido reglas todavía\n\nToca el botón + para crear una nueva regla o elige de las reglas "
         u"predefinidas"_s},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
         u"Importar reglas de enrutamiento desde fuentes no confiables puede ser un riesgo de seguridad\nSolo "
         u"continúe si confía en este enlace"_s},
        {u"dialogs.noActiveProfile.msg",
         u"Para empezar, añade un perfil de conexión que incluya los detalles de tu conexión VPN.\n\n¿Aún no tienes "
         u"un servidor VPN? No te preocupes, sigue el tutorial a continuación para configurar uno rápidamente y "
         u"de forma gratuita."_s},
        {u"dialogs.confirmation.perAppProxy.shareOnGithub.msg",
         u"Al compartir las aplicaciones seleccionadas, ayudas a completar la lista de \"selección automática\""_s},
        {u"pages.proxies.delay.testing", u"Latencia: probando..."_s},
        {u"pages.profileDetails.form.loading", u"Añadiendo perfil..."_s},
        {u"connection.connecting", u"Conectando..."_s},
        {u"connection.disconnecting", u"Desconectando..."_s},
        {u"connection.reconnectMsg", u"Reconectando para aplicar los cambios..."_s},
        {u"pages.settings.routing.generalOptions.regions.ir", u"Irán (ir)"_s},
        {u"pages.settings.routing.generalOptions.regions.cn", u"China (cn)"_s},
        {u"pages.settings.routing.generalOptions.regions.ru", u"Rusia (ru)"_s},
        {u"pages.settings.routing.generalOptions.regions.af", u"Afganistán (af)"_s},
        {u"pages.settings.routing.generalOptions.regions.id", u"Indonesia (id)"_s},
        {u"pages.settings.routing.generalOptions.regions.tr", u"Turquía (tr)"_s},
        {u"pages.settings.routing.generalOptions.regions.br", u"Brasil (br)"_s},
        {u"pages.settings.routing.generalOptions.regions.other", u"Otro"_s},
        {u"pages.settings.chain.psiphon.regions.at", u"Austria (at)"_s},
        {u"pages.settings.chain.psiphon.regions.au", u"Australia (au)"_s},
        {u"pages.settings.chain.psiphon.regions.be", u"Bélgica (be)"_s},
        {u"pages.settings.chain.psiphon.regions.bg", u"Bulgaria (bg)"_s},
        {u"pages.settings.chain.psiphon.regions.ca", u"Canadá (ca)"_s},
        {u"pages.settings.chain.psiphon.regions.ch", u"Suiza (ch)"_s},
        {u"pages.settings.chain.psiphon.regions.cz", u"República Checa (cz)"_s},
        {u"pages.settings.chain.psiphon.regions.de", u"Alemania (de)"_s},
        {u"pages.settings.chain.psiphon.regions.dk", u"Dinamarca (dk)"_s},
        {u"pages.settings.chain.psiphon.regions.ee", u"Estonia (ee)"_s},
        {u"pages.settings.chain.psiphon.regions.es", u"España (es)"_s},
        {u"pages.settings.chain.psiphon.regions.fi", u"Finlandia (fi)"_s},
        {u"pages.settings.chain.psiphon.regions.fr", u"Francia (fr)"_s},
        {u"pages.settings.chain.psiphon.regions.gb", u"Reino Unido (gb)"_s},
        {u"pages.settings.chain.psiphon.regions.hr", u"Croacia (hr)"_s},
        {u"pages.settings.chain.psiphon.regions.hu", u"Hungría (hu)"_s},
        {u"pages.settings.chain.psiphon.regions.ie", u"Irlanda (ie)"_s},
        {u"pages.settings.chain.psiphon.regions.kIn", u"India (in)"_s},
        {u"pages.settings.chain.psiphon.regions.it", u"Italia (it)"_s},
        {u"pages.settings.chain.psiphon.regions.jp", u"Japón (jp)"_s},
        {u"pages.settings.chain.psiphon.regions.lv", u"Letonia (lv)"_s},
        {u"pages.settings.chain.psiphon.regions.nl", u"Países Bajos (nl)"_s},
        {u"pages.settings.chain.psiphon.regions.no", u"Noruega (no)"_s},
        {u"pages.settings.chain.psiphon.regions.pl", u"Polonia (pl)"_s},
        {u"pages.settings.chain.psiphon.regions.pt", u"Portugal (pt)"_s},
        {u"pages.settings.chain.psiphon.regions.ro", u"Rumania (ro)"_s},
        {u"pages.settings.chain.psiphon.regions.rs", u"Serbia (rs)"_s},
        {u"pages.settings.chain.psiphon.regions.se", u"Suecia (se)"_s},
        {u"pages.settings.chain.psiphon.regions.sg", u"Singapur (sg)"_s},
        {u"pages.settings.chain.psiphon.regions.sk", u"Eslovaquia (sk)"_s},
        {u"pages.settings.chain.psiphon.regions.us", u"Estados Unidos (us)"_s},
    };
    // expectTexts takes plain strings, so a parameterised, plural or rich key has no place in this
    // table; those are covered by the tests above.
    expectTexts(spanish(), cases);
}

// Works in both directions: a key in the set must read as in English, and a key outside it must
// not. A text left untranslated by mistake fails just as a listed key that has been translated
// does.
TEST(SpanishCatalogue, EqualsEnglishExactlyWhereStated) {
    // Each prefix ends in a dot, because the entries below append the rest of the key directly.
    const QString rule = u"pages.settings.routing.routeRule.rule."_s;
    const QString general = u"pages.settings.routing.generalOptions."_s;
    const QString inbound = u"pages.settings.inbound."_s;
    const QString tls = u"pages.settings.tlsTricks."_s;
    const QString psiphon = u"pages.settings.chain.psiphon.regions."_s;
    // Equal texts have several causes: names and abbreviations such as "TCP", example hints, words
    // spelt alike in both languages such as "Austria (at)", and three texts that are empty in
    // both. When a listed text gets a Spanish wording of its own, its key must leave the set and
    // the count below must drop by one.
    const QSet<QString> expected{
        u"common.appTitle"_s,
        u"common.url"_s,
        u"common.warp"_s,
        u"common.fragment"_s,
        u"common.psiphon"_s,
        u"intro.info"_s,
        u"pages.proxies.title"_s,
        rule + u"validUrlEx"_s,
        rule + u"validProcessNameEx"_s,
        rule + u"validProcessPathEx"_s,
        rule + u"validPortRangeEx"_s,
        rule + u"validIpCidrEx"_s,
        rule + u"validDomainEx"_s,
        rule + u"validDomainSuffixEx"_s,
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
        general + u"regions.id"_s,
        general + u"balancerStrategy.roundRobin"_s,
        general + u"balancerStrategy.consistentHash"_s,
        general + u"balancerStrategy.stickySession"_s,
        general + u"perAppProxy.modes.proxy"_s,
        u"pages.settings.routing.predefinedRules.ads.description"_s,
        u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
        u"pages.settings.general.title"_s,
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
        psiphon + u"at"_s,
        psiphon + u"au"_s,
        psiphon + u"bg"_s,
        psiphon + u"ee"_s,
        psiphon + u"kIn"_s,
        psiphon + u"pt"_s,
        psiphon + u"rs"_s,
        u"dialogs.noActiveProfile.helpBtn.url"_s,
        u"dialogs.proxyInfo.host"_s,
        u"dialogs.proxyInfo.ip"_s,
        u"dialogs.proxyInfo.asn"_s,
    };
    // A QSet drops duplicates silently, so a key written twice would make the size smaller than
    // the number of rows. The count also makes every change to the list a deliberate one.
    EXPECT_EQ(expected.size(), 55);
    expectEnglishTextsExactly(spanish(), expected);
}

// Spanish opens every question and exclamation with its inverted mark, writes progress as three full stops, keeps
// "Fragment" capitalised and quotes with straight double quotation marks only.
TEST(SpanishCatalogue, FollowsSpanishOrthography) {
    // Reads the entries as the file writes them, each plural form and rich piece by itself, so a
    // failure names the exact piece, as in "common.interval.day.one".
    const auto catalogue = builtCatalogue(AppLocale::es);
    // The loop dereferences the pointer, so the test has to stop here if there is no catalogue.
    ASSERT_TRUE(catalogue);
    // The match is case-sensitive and needs a word boundary on both sides: "fragment" alone is
    // caught, while "Fragment" and the Spanish word "fragmento" pass.
    const QRegularExpression lowerFragment(u"\\bfragment\\b"_s);
    for (const WrittenText& text : writtenTexts(*catalogue)) {
        const std::string path = text.path.toStdString();
        // Compares counts, not positions: "¿Quieres actualizar ahora?" has one mark of each sort
        // and passes, and the same sentence without "¿" gives 0 against 1. Since every piece is
        // judged separately, a question must open and close within the same one.
        EXPECT_EQ(text.text.count(u'¿'), text.text.count(u'?')) << path;
        EXPECT_EQ(text.text.count(u'¡'), text.text.count(u'!')) << path;
        // This is the single ellipsis character; three full stops, as in "Conectando...", pass.
        EXPECT_FALSE(text.text.contains(u'…')) << path;
        EXPECT_FALSE(text.text.contains(lowerFragment)) << path;
        // Curly marks and guillemets are both refused, which leaves the straight double marks. The
        // single curly marks are in the list too, so a typographic apostrophe fails as well.
        for (QChar quote : {u'“', u'”', u'«', u'»', u'‘', u'’'})
            EXPECT_FALSE(text.text.contains(quote)) << path;
    }
}

TEST(SpanishCatalogue, NamesEachRegionWithItsCode) {
    // The pattern asks for a capital letter, a name without parentheses, one space and a code of
    // two lower-case letters at the very end. "República Checa (cz)" matches and captures "cz",
    // which must equal the last part of the key. \p{Lu} is used instead of A to Z so that a name
    // may also start with an accented capital.
    expectCountryEntries(spanish(), QRegularExpression(u"^\\p{Lu}[^()]* \\(([a-z]{2})\\)$"_s));
}
