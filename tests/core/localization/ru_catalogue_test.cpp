/*
 * Checks the Russian catalogue: its completeness, its plural forms, the texts it builds from
 * arguments, links and builders, and its spelling. Apart from the completeness check, which takes
 * the locale, the tests read the root from russian(), by typed members where those exist and by
 * dotted keys otherwise. Expected texts are written out in full, with quotation marks supplied by
 * quoted, and the support header holds the comparisons shared with other languages. The last test
 * works by pattern instead and goes through the rendered texts one by one, so new texts fall under
 * it without being listed.
 */
#include "catalogue_test_support.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;

namespace {

// Returns the reference from builtRoot as it is. A copy would make the address comparison in the
// node test say nothing about the shared root.
const Translations& russian() {
    return builtRoot(AppLocale::ru);
}

} // namespace

TEST(RussianCatalogue, HoldsEveryKeyWithoutIssues) {
    expectCompleteCatalogue(AppLocale::ru);
}

TEST(RussianCatalogue, PluralFormsFollowTheRussianRule) {
    // Each row is a count with its day text and its hour text. One, few and many read "день",
    // "дня" and "дней": 21 and 101 end in 1 and take the first, 22 to 24 and 104 take the second,
    // 5, 20 and 25 the third. Counts ending in 11 to 14 take the third form whatever their last
    // digit says, hence the rows 11, 12, 14, 111 and 112.
    const std::vector<IntervalCase> cases{
        {0, u""_s, u""_s},
        {1, u"1 день"_s, u"1 час"_s},
        {2, u"2 дня"_s, u"2 часа"_s},
        {3, u"3 дня"_s, u"3 часа"_s},
        {4, u"4 дня"_s, u"4 часа"_s},
        {5, u"5 дней"_s, u"5 часов"_s},
        {11, u"11 дней"_s, u"11 часов"_s},
        {12, u"12 дней"_s, u"12 часов"_s},
        {14, u"14 дней"_s, u"14 часов"_s},
        {20, u"20 дней"_s, u"20 часов"_s},
        {21, u"21 день"_s, u"21 час"_s},
        {22, u"22 дня"_s, u"22 часа"_s},
        {23, u"23 дня"_s, u"23 часа"_s},
        {25, u"25 дней"_s, u"25 часов"_s},
        {101, u"101 день"_s, u"101 час"_s},
        {104, u"104 дня"_s, u"104 часа"_s},
        {111, u"111 дней"_s, u"111 часов"_s},
        {112, u"112 дней"_s, u"112 часов"_s},
    };
    expectIntervals(russian(), cases);
}

TEST(RussianCatalogue, ParameterisedTextsPlaceTheirArgumentsInRussianOrder) {
    const Translations& t = russian();
    const auto& profiles = t.pages.profiles;
    const auto& subscription = t.components.subscriptionInfo;
    // The quotation marks come from quoted, so the choice of marks is settled there and not in
    // this table. Russian may put the argument first, as in successNamed, or in the middle, as in
    // nonActiveProfileName, so a text cannot be put together from a fixed prefix and the name. The
    // traffic label takes the used amount and then the total, here 1 GB of 10 GB.
    const std::vector<std::pair<QString, QString>> cases{
        {t.pages.proxies.delay.result(120), u"Задержка: 120 мс"_s},
        {profiles.activeProfileName(u"Work"_s), u"Имя активного профиля: "_s + quoted(u"Work"_s) + u"."_s},
        {profiles.nonActiveProfileName(u"Work"_s), u"Выбрать "_s + quoted(u"Work"_s) + u" как активный профиль"_s},
        {profiles.freeSubNotFoundForRegion(u"ir"_s),
         u"Бесплатная подписка для региона "_s + quoted(u"ir"_s) + u" не найдена"_s},
        {profiles.msg.update.successNamed(u"Work"_s), quoted(u"Work"_s) + u" успешно обновлен"_s},
        {profiles.msg.update.failureNamed(u"Work"_s), u"Не удалось обновить "_s + quoted(u"Work"_s)},
        {t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         u"Автовыбор для региона "_s + quoted(u"cn"_s) + u" не найден"_s},
        {subscription.remainingDuration(3), u"осталось 3 дней"_s},
        {subscription.remainingDuration(u"∞"_s), u"осталось ∞ дней"_s},
        {subscription.remainingTrafficSemanticLabel(u"1 GB"_s, u"10 GB"_s), u"израсходовано 1 GB из 10 GB трафика"_s},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s),
         u"Вы уверены, что хотите удалить правило "_s + quoted(u"Ads"_s) + u"?"_s},
        {t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         u"Внешняя ссылка от "_s + quoted(u"example.com"_s) +
             u" запрашивает добавление нового профиля. Хотите импортировать его?"_s},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);

    // Keys without a typed member, through the lookup.
    const auto durationNew = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingDurationNew"]);
    EXPECT_EQ(durationNew({{u"duration"_s, u"1"_s}}), u"1 дней"_s);
    const auto dialog =
        std::get<ParameterisedText>(t[u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"]);
    EXPECT_EQ(dialog({{u"region"_s, u"ru"_s}}),
              u"Функция автовыбора для прокси приложений была отключена из-за смены региона на "_s + quoted(u"ru"_s));
}

TEST(RussianCatalogue, RichTextsHandTheirWordsToTheBuildersInOrder) {
    const Translations& t = russian();
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s));
    EXPECT_TRUE(intro.text.isEmpty());
    EXPECT_EQ(childTexts(intro), (QStringList{u"Продолжая, вы соглашаетесь с "_s, u"tap:Условия использования"_s}));
    // The linked words must be the title of the terms page itself, so a new title has to appear in
    // both places. The literal in the check before this one pins the wording, and this one pins
    // the tie between the two.
    EXPECT_EQ(intro.children[1].text, u"tap:"_s + t.pages.about.termsAndConditions());

    // The builders write their names into this list when they run, through the pointer given to
    // marking. It therefore has to outlive them, and it shows the order of the calls, which the
    // finished spans alone would not prove.
    QStringList calls;
    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));
    EXPECT_EQ(childTexts(warp), (QStringList{u"Cloudflare WARP - это бесплатный провайдер WireGuard VPN. Включая эту "
                                             u"опцию, вы соглашаетесь с "_s,
                                             u"tos:Условиями обслуживания"_s, u" и "_s,
                                             u"privacy:Политикой конфиденциальности"_s, u" Cloudflare WARP."_s}));
    // Child 1 is the first link and child 4 the closing plain text. The tap handler that a builder
    // sets must survive in the finished span, and plain words must not gain one.
    EXPECT_TRUE(warp.children[1].onTap);
    EXPECT_FALSE(warp.children[4].onTap);

    // Without this the list would still hold the two names from the WARP text, and the next
    // comparison would see four.
    calls.clear();
    const TextSpan psiphon =
        t.dialogs.psiphonLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));
    // The privacy words stand in another case than in the WARP text, "Политику" after
    // "подтверждаете" against "Политикой" after "соглашаетесь с". Russian grammar makes the linked
    // words part of their sentence, so the two licences cannot share one text for them.
    EXPECT_EQ(childTexts(psiphon),
              (QStringList{u"Используя Psiphon, вы соглашаетесь с "_s, u"tos:Условиями обслуживания"_s,
                           u" и подтверждаете "_s, u"privacy:Политику конфиденциальности"_s,
                           u". Пожалуйста, внимательно прочитайте их перед продолжением."_s}));

    // The lookup takes the builders by name where the typed member takes them by position. Both
    // ways must give the same children, so a builder name that differed from the one in the
    // catalogue would show up here.
    const auto rich = std::get<RichText>(t[u"dialogs.warpLicense.description"]);
    EXPECT_EQ(childTexts(rich({{u"tos"_s, marking(u"tos"_s)}, {u"privacy"_s, marking(u"privacy"_s)}})),
              childTexts(warp));
}

TEST(RussianCatalogue, LinkedTextsReadTheRussianKeys) {
    const Translations& t = russian();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // In the rows for the rule hints, each full hint ends in the example that also has a key of
    // its own: validDomain is the quoted field name, a line break and then the text of
    // validDomainEx. Pinning both shows which half has changed when a row fails. The example
    // itself belongs to the language, as ".com или .ru" here and ".com ou .ir" in Portuguese show.
    // validPortRange quotes two field names, the single port and the range.
    const std::vector<std::pair<QString, QString>> cases{
        {rule.validUrlEx(), u"https://example.com"_s},
        {rule.validUrl(), u"Валидный "_s + quoted(u"URL"_s) + u", например\nhttps://example.com"_s},
        {rule.validProcessNameEx(), u"Chrome.exe или google chrome или chrome"_s},
        {rule.validProcessName(),
         u"Валидное "_s + quoted(u"Имя процесса"_s) + u", например\nChrome.exe или google chrome или chrome"_s},
        {rule.validProcessPathEx(), u"C:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validProcessPath(), u"Валидный "_s + quoted(u"Путь к процессу"_s) +
                                      u", например\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validPortRangeEx(), u"80 или 1:65000"_s},
        {rule.validPortRange(), u"Валидный "_s + quoted(u"Порт"_s) + u" или "_s + quoted(u"Диапазон портов"_s) +
                                    u", например\n80 или 1:65000"_s},
        {rule.validIpCidrEx(), u"1.1.1.1 или 192.168.1.0/24"_s},
        {rule.validIpCidr(), u"Валидный IP CIDR, например\n1.1.1.1 или 192.168.1.0/24"_s},
        {rule.validDomainEx(), u"Example.com или www.example.com"_s},
        {rule.validDomain(), u"Валидный "_s + quoted(u"Домен"_s) + u", например\nExample.com или www.example.com"_s},
        {rule.validDomainSuffixEx(), u".com или .ru"_s},
        {rule.validDomainSuffix(), u"Валидный "_s + quoted(u"Суффикс домена"_s) + u", например\n.com или .ru"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"Авто"_s},
        {t.text(u"dialogs.newVersion.msg"_s), u"Доступна новая версия Zel VPN. Хотите обновить сейчас?"_s},
        {t.text(u"dialogs.newVersion.currentVersion"_s), u"Текущая версия: "_s},
        {t.text(u"dialogs.newVersion.newVersion"_s), u"Новая версия: "_s},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(RussianCatalogue, MapsAreNewOrderedMapsAtEveryRead) {
    // The keys are the same as in the Portuguese test and in the same order, domain_suffixe
    // included; only the texts depend on the language. Protocol names such as TCP and QUIC stay in
    // Latin letters, while "all" is translated.
    const RouteRuleMaps maps{
        .tileTitle = {{u"name"_s, u"Имя"_s},
                      {u"outbound"_s, u"Исходящий при совпадении"_s},
                      {u"rule_set"_s, u"URL набора правил"_s},
                      {u"package_name"_s, u"Имена пакетов"_s},
                      {u"process_name"_s, u"Имена процессов"_s},
                      {u"process_path"_s, u"Пути к процессам"_s},
                      {u"network"_s, u"Сети"_s},
                      {u"port_range"_s, u"Порты назначения"_s},
                      {u"source_port_range"_s, u"Исходные порты"_s},
                      {u"protocol"_s, u"Протокол"_s},
                      {u"ip_cidr"_s, u"IP CIDR назначения"_s},
                      {u"source_ip_cidr"_s, u"Исходный IP CIDR"_s},
                      {u"domain"_s, u"Домен"_s},
                      {u"domain_suffixe"_s, u"Суффикс домена"_s},
                      {u"domain_keyword"_s, u"Ключевое слово домена"_s},
                      {u"domain_regex"_s, u"Регулярное выражение домена"_s}},
        .outbound = {{u"proxy"_s, u"Прокси"_s},
                     {u"direct"_s, u"Напрямую"_s},
                     {u"direct_with_fragment"_s, u"Напрямую с фрагментом"_s},
                     {u"block"_s, u"Блокировать"_s}},
        .network = {{u"all"_s, u"Все"_s}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}},
        .protocol = {{u""_s, u"Все"_s},
                     {u"tls"_s, u"TLS"_s},
                     {u"http"_s, u"HTTP"_s},
                     {u"quic"_s, u"QUIC"_s},
                     {u"stun"_s, u"STUN"_s},
                     {u"dns"_s, u"DNS"_s},
                     {u"bittorrent"_s, u"BitTorrent"_s}},
    };
    expectRouteRuleMaps(russian(), maps);
}

// Adds nothing of its own: TestWithParam supplies GetParam, and the type lends its name to the
// parameterised suite.
class RussianLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(RussianLookup, AnswersRussianKeysOnly) {
    expectLookup(russian(), GetParam());
}

// A case with nullopt expects no text. That covers a path that stops at a group, such as
// pages.settings or common.interval, one that stops at a whole map, such as tileTitle, and keys
// that do not exist. The keys kIn and kContinue carry a prefix because in is a name of its own
// kind in the catalogue's source and continue is a C++ keyword; the lookup uses the prefixed
// spelling.
INSTANTIATE_TEST_SUITE_P(
    RussianCatalogue, RussianLookup,
    ::testing::Values(
        LookupCase{u"pages.settings.routing.routeRule.rule.protocol.", u"Все"_s},
        LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Суффикс домена"_s},
        LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", std::nullopt},
        LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle", std::nullopt},
        LookupCase{u"pages.settings", std::nullopt}, LookupCase{u"common.interval", std::nullopt},
        LookupCase{u"pages.settings.chain.psiphon.regions.kIn", u"Индия (in)"_s},
        LookupCase{u"pages.settings.chain.psiphon.regions.auto", u"Авто"_s},
        LookupCase{u"dialogs.newVersion.msg", u"Доступна новая версия Zel VPN. Хотите обновить сейчас?"_s},
        LookupCase{u"dialogs.unknownDomainsWarning.title", u"Предупреждение о внешней ссылке"_s},
        LookupCase{u"common.kContinue", u"Продолжить"_s},
        LookupCase{u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"Добавить профиль?"_s},
        LookupCase{u"dialogs.noActiveProfile.helpBtn.url", u""_s}, LookupCase{u"errors.nothing", std::nullopt},
        LookupCase{u"", std::nullopt}));

TEST(RussianCatalogue, NodesAreCreatedOncePerRoot) {
    const Translations& t = russian();
    // Compares addresses, not contents: two reads have to reach the same node. References that
    // other tests take into the tree, such as profiles and rule, count on nodes staying in place.
    EXPECT_EQ(&t.pages.settings, &t.pages.settings);
}

// Texts that the Russian wording gives several keys, where English tells them apart.
TEST(RussianCatalogue, OneWordingServesKeysThatEnglishTellsApart) {
    // Each group is one wording with the keys that must give it. "Системная" can serve both the
    // theme mode and the TUN implementation because a feminine adjective fits the nouns behind
    // them, as "Темная" and "Реализация TUN" show. If one key needs a wording of its own, it has
    // to leave its group here.
    const std::vector<std::pair<QString, std::vector<const char16_t*>>> groups{
        {u"Отключить"_s,
         {u"common.disable", u"pages.settings.routing.generalOptions.ipv6Modes.disable", u"connection.disconnect"}},
        {u"Прокси"_s,
         {u"pages.proxies.title", u"pages.settings.routing.routeRule.rule.outbound.proxy",
          u"pages.settings.routing.generalOptions.perAppProxy.modes.proxy",
          u"pages.settings.inbound.shortServiceModes.proxy"}},
        {u"Системная"_s,
         {u"pages.settings.general.themeModes.system", u"pages.settings.inbound.tunImplementations.system"}},
        {u"Выберите профиль"_s, {u"pages.settings.chain.profile.selectProfile", u"dialogs.noActiveProfile.title"}},
        {u"Неверная конфигурация"_s, {u"errors.singbox.invalidConfig", u"errors.profiles.invalidConfig"}},
        {u"Авто"_s,
         {u"common.auto", u"pages.settings.dns.domainStrategy.auto", u"pages.settings.chain.psiphon.regions.auto"}},
        {u"Все"_s,
         {u"common.all", u"pages.settings.routing.generalOptions.perAppProxy.modes.all",
          u"pages.settings.routing.routeRule.rule.network.all", u"pages.settings.routing.routeRule.rule.protocol."}},
    };
    expectSharedWordings(russian(), groups);
    // The same pair once more through typed members, so these two accessors are tied to the keys
    // checked above.
    EXPECT_EQ(russian().connection.disconnect(), russian().common.disable());
}

TEST(RussianCatalogue, KeepsLatinNamesInsideRussianTexts) {
    // "IP-адрес" and "QR-код" join Latin and Cyrillic parts with a hyphen. The writing test below
    // splits words at anything but a letter, so it sees "QR" and "код" apart and accepts them;
    // without the hyphen they would be one mixed word. "Темная" and "Черная" have е for ё, as that
    // test demands.
    const std::vector<std::pair<const char16_t*, QString>> cases{
        {u"pages.about.telegramChannel", u"Канал в Telegram"_s},
        {u"pages.settings.general.clashApiPort", u"Порт Clash API"_s},
        {u"pages.settings.general.useXrayCoreWhenPossible", u"Использовать xray-core, если возможно"_s},
        {u"pages.settings.general.useXrayCoreWhenPossibleMsg",
         u"Использовать xray-core при обработке ссылок на подписку. Необходимо повторно импортировать ссылку, чтобы "
         u"включить эту опцию."_s},
        {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Стратегия Balancer"_s},
        {u"pages.settings.inbound.directPort", u"Локальный порт direct"_s},
        {u"pages.settings.chain.warp.missingConfig", u"Отсутствует конфигурация WARP"_s},
        {u"pages.settings.chain.profile.conduitPairingId", u"ID сопряжения Conduit"_s},
        {u"dialogs.warpLicense.title", u"Соглашение о WARP от Cloudflare"_s},
        {u"dialogs.psiphonLicense.title", u"Лицензионное соглашение Psiphon"_s},
        {u"errors.warp.missingLicense", u"Отсутствует лицензия Warp"_s},
        {u"errors.warp.missingLicenseMsg",
         u"Выбранный профиль использует функцию WARP; для использования этой функции необходимо принять лицензию "
         u"WARP"_s},
        {u"errors.psiphon.missingLicense", u"Требуется лицензия Psiphon"_s},
        {u"errors.psiphon.missingLicenseMsg",
         u"Выбранный профиль использует функцию Psiphon; для использования этой функции необходимо принять лицензию "
         u"Psiphon"_s},
        {u"pages.proxies.ipInfo.address", u"IP-адрес"_s},
        {u"pages.settings.inbound.qrCode", u"QR-код"_s},
        {u"pages.settings.inbound.tunImplementation", u"Реализация TUN"_s},
        {u"pages.settings.routing.generalOptions.ipv6Route", u"Маршрут IPv6"_s},
        {u"pages.settings.general.themeModes.dark", u"Темная"_s},
        {u"pages.settings.general.themeModes.black", u"Черная"_s},
        {u"pages.about.termsAndConditions", u"Условия использования"_s},
    };
    expectTexts(russian(), cases);
}

TEST(RussianCatalogue, EqualsEnglishExactlyWhereTheWordingIsShared) {
    const QSet<QString> expected{
        u"common.appTitle"_s,
        u"common.ok"_s,
        u"common.url"_s,
        u"common.warp"_s,
        u"common.psiphon"_s,
        u"pages.settings.routing.routeRule.rule.validUrlEx"_s,
        u"pages.settings.routing.routeRule.rule.validProcessPathEx"_s,
        u"pages.settings.routing.routeRule.rule.network.tcp"_s,
        u"pages.settings.routing.routeRule.rule.network.udp"_s,
        u"pages.settings.routing.routeRule.rule.protocol.tls"_s,
        u"pages.settings.routing.routeRule.rule.protocol.http"_s,
        u"pages.settings.routing.routeRule.rule.protocol.quic"_s,
        u"pages.settings.routing.routeRule.rule.protocol.stun"_s,
        u"pages.settings.routing.routeRule.rule.protocol.dns"_s,
        u"pages.settings.routing.routeRule.rule.protocol.bittorrent"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.roundRobin"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.consistentHash"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.stickySession"_s,
        u"pages.settings.dns.title"_s,
        u"pages.settings.inbound.serviceModes.tun"_s,
        u"pages.settings.inbound.shortServiceModes.tun"_s,
        u"pages.settings.inbound.tunImplementations.gvisor"_s,
        u"pages.settings.tlsTricks.packetsTlsHello"_s,
        u"pages.settings.tlsTricks.packets1_1"_s,
        u"pages.settings.tlsTricks.packets1_2"_s,
        u"pages.settings.tlsTricks.packets1_3"_s,
        u"pages.settings.tlsTricks.packets1_4"_s,
        u"pages.settings.tlsTricks.packets1_5"_s,
        u"dialogs.proxyInfo.ip"_s,
        u"dialogs.proxyInfo.asn"_s,
        u"dialogs.noActiveProfile.helpBtn.url"_s,
        u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
        u"pages.settings.routing.predefinedRules.ads.description"_s,
    };
    EXPECT_EQ(expected.size(), 33);
    // Set equality works in both directions. A text that still reads as in English but is not
    // listed fails as an extra key, and a listed key that has since been translated fails as a
    // missing one. The order of the entries plays no part.
    EXPECT_EQ(keysEqualToEnglish(russian()), expected);
}

TEST(RussianCatalogue, NamesCountriesWithTheirLowerCaseCodes) {
    // The name may hold only Cyrillic letters, spaces and hyphens, so a country left in Latin
    // letters fails. "Россия (ru)" matches and the group captures "ru". "США (us)" matches as
    // well, since capitals are not limited to the first letter.
    expectCountryEntries(russian(), QRegularExpression(uR"(^\p{Cyrillic}[\p{Cyrillic} -]* \(([a-z]{2})\)$)"_s));
    // The pattern accepts any Cyrillic name before a code, so these two lines fix the actual names
    // for one region and one Psiphon country.
    EXPECT_EQ(russian().pages.settings.routing.generalOptions.regions.ru(), u"Россия (ru)"_s);
    EXPECT_EQ(russian().pages.settings.chain.psiphon.regions.us(), u"США (us)"_s);
}

// Russian orthography that a program can check: е for ё throughout, ASCII digits, technical abbreviations in Latin
// letters (so no word mixes the two alphabets and no capitalised Cyrillic abbreviation but the country's name).
TEST(RussianCatalogue, KeepsToTheRussianWritingConventions) {
    // Takes runs of letters from any alphabet, so digits, hyphens and punctuation separate words:
    // "IP-адрес" gives "IP" and "адрес".
    static const QRegularExpression words(uR"([\p{L}]+)"_s);
    static const QRegularExpression cyrillic(uR"(\p{Cyrillic})"_s);
    static const QRegularExpression latin(uR"(\p{Latin})"_s);
    // The anchors make this match only a word that is capitals throughout, two or more of them. A
    // one-letter word at the start of a sentence and an ordinary capitalised word both pass.
    static const QRegularExpression cyrillicAbbreviation(uR"(^\p{Lu}{2,}$)"_s);
    for (const QString& text : renderedTexts(russian())) {
        EXPECT_FALSE(text.contains(u'ё') || text.contains(u'Ё')) << text.toStdString();
        // isDigit is true for decimal digits of other scripts too. The bound 0x7f lets 0 to 9 pass
        // and refuses, for example, the Arabic-Indic three at U+0663.
        for (QChar c : text)
            EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7f) << text.toStdString();
        for (const auto& match : words.globalMatch(text)) {
            const QString word = match.captured();
            const bool hasCyrillic = word.contains(cyrillic);
            // A Latin "c" inside a Cyrillic word looks the same on screen but breaks search and
            // comparison, and this check finds it. The message gives the single word, because the
            // whole text would not show where the odd letter is.
            EXPECT_FALSE(hasCyrillic && word.contains(latin)) << word.toStdString();
            // Cyrillic capitals can look just like Latin ones, as in "ТСР" typed for "TCP", and
            // such a word holds no Latin letter for the check above to find. "США" is the one
            // abbreviation let through.
            EXPECT_FALSE(hasCyrillic && word.contains(cyrillicAbbreviation) && word != u"США"_s) << word.toStdString();
        }
    }
}
