/*
 * Checks the traditional Chinese catalogue with the same helpers as the simplified one, but with
 * its own tables and rules. Single texts are compared exactly, through typed members and flat
 * keys, and the catalogue as a whole is scanned for spacing, quotation marks, script and mainland
 * vocabulary. One message, the confirmation for adding a profile by deep link, is an exception to
 * several rules at once, so its key is named at the top and used by the rules, the flat lookup and
 * the final test. traditionalOrthography() feeds both the scan and the deliberate slips, so a rule
 * that stops working is noticed even when the catalogue has no mistakes.
 */
#include "chinese_catalogue_checks.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;

namespace {

// The exceptions in the rules apply to these exact keys. If a key is renamed in the catalogue, its
// exception no longer applies and the scan reports the text.
const QString addProfileMessage = u"dialogs.confirmation.addProfileByDeepLinkWarning.message"_s;
const QString addProfileTitle = u"dialogs.confirmation.addProfileByDeepLinkWarning.title"_s;

const Translations& traditional() {
    return builtRoot(AppLocale::zhTw);
}

ChineseOrthography traditionalOrthography() {
    ChineseOrthography rules;
    // Unlike the simplified rules, this list contains the corner brackets. Curly quotation marks
    // are in neither this list nor an exception, so "“自動選擇”" is a slip here.
    rules.punctuation = u"，。：？；、（）「」"_s;
    // Corner brackets quote; the host of a deep link alone stands between straight quotation marks.
    rules.straightQuoteKeys = {addProfileMessage};
    // The script is checked apart from the vocabulary: "档案" is the right word for a file, but it
    // is a slip because of its simplified first character.
    rules.otherScript = simplifiedOnlyCharacters();
    // Mainland words for the catalogue's terms; the deep-link confirmation says "配置" and "添加".
    rules.forbiddenTerms = {{u"配置"_s, {addProfileTitle, addProfileMessage}},
                            {u"添加"_s, {addProfileTitle, addProfileMessage}}};
    // These words are spelt in traditional characters, so the script check alone would let them
    // through. The empty braces mean that no key is exempt, unlike the two terms above with their
    // lists of keys.
    for (const QString& term :
         {u"文件"_s, u"默認"_s, u"端口"_s, u"進程"_s, u"域名"_s, u"服務器"_s, u"鏈接"_s, u"許可證"_s, u"剪貼板"_s,
          u"導入"_s, u"導出"_s, u"保存"_s, u"重置"_s, u"禁用"_s, u"網絡"_s,   u"設置"_s, u"信息"_s,   u"軟件"_s,
          u"數據"_s, u"支持"_s, u"創建"_s, u"登錄"_s, u"用戶"_s, u"質量"_s,   u"優化"_s, u"二維碼"_s})
        rules.forbiddenTerms.push_back({term, {}});
    // Keys whose text may stay in Latin letters: names kept in English by both Chinese catalogues,
    // and hints that consist of examples.
    rules.latinKeys = keysBothKeepInEnglish() + exampleHintKeys();
    return rules;
}

} // namespace

TEST(TraditionalChineseCatalogue, HoldsEveryKeyWithoutIssues) {
    expectCompleteCatalogue(AppLocale::zhTw);
    // The same plural tag as for simplified Chinese; the region shows in the locale tag alone.
    EXPECT_EQ(pluralTag(AppLocale::zhTw), u"zh"_s);
    EXPECT_EQ(localeTag(AppLocale::zhTw), u"zh_TW"_s);
    EXPECT_EQ(textDirection(AppLocale::zhTw), Qt::LeftToRight);
}

TEST(TraditionalChineseCatalogue, CountsTakeTheZeroOrTheOtherForm) {
    expectZeroOneAndOtherForms(AppLocale::zhTw);
    // Count, days and hours, as three columns. From 1 upwards the wording is the same, so 1 needs
    // no form of its own as it does in English.
    expectIntervals(traditional(), {
                                       {0, u""_s, u""_s},
                                       {1, u"1 天"_s, u"1 小時"_s},
                                       {2, u"2 天"_s, u"2 小時"_s},
                                       {7, u"7 天"_s, u"7 小時"_s},
                                       {12, u"12 天"_s, u"12 小時"_s},
                                       {24, u"24 天"_s, u"24 小時"_s},
                                       {30, u"30 天"_s, u"30 小時"_s},
                                   });
}

TEST(TraditionalChineseCatalogue, ParameterisedTextsJoinTheirPiecesExactly) {
    const Translations& t = traditional();
    const auto& profiles = t.pages.profiles;
    const auto& info = t.components.subscriptionInfo;
    // Corner brackets take no spaces around them: "更新「A」失敗". The last case differs, because its
    // straight quotation marks need a space on either side, and quoted() is used for it alone.
    expectCases({
        {"delay result", t.pages.proxies.delay.result(85), u"延遲：85毫秒"_s},
        {"active profile", profiles.activeProfileName(u"A"_s), u"目前設定檔：「A」"_s},
        {"non-active profile", profiles.nonActiveProfileName(u"A"_s), u"選擇「A」作為目前設定檔"_s},
        {"no free subscription", profiles.freeSubNotFoundForRegion(u"ir"_s), u"未找到「ir」地區的免費訂閱"_s},
        {"updated", profiles.msg.update.successNamed(u"A"_s), u"「A」更新成功"_s},
        {"not updated", profiles.msg.update.failureNamed(u"A"_s), u"更新「A」失敗"_s},
        {"region not found",
         t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         u"未找到「cn」地區的自動選擇"_s},
        {"auto selection disabled",
         t.text(u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"_s,
                {{u"region"_s, u"ru"_s}}),
         u"由於地區更改為「ru」，依應用程式代理的自動選擇功能已被停用"_s},
        {"remaining days", info.remainingDuration(12), u"剩餘 12 天"_s},
        {"remaining unlimited", info.remainingDuration(u"∞"_s), u"剩餘 ∞ 天"_s},
        {"days", t.text(u"components.subscriptionInfo.remainingDurationNew"_s, {{u"duration"_s, u"30"_s}}), u"30 天"_s},
        {"traffic", info.remainingTrafficSemanticLabel(u"2 GB"_s, u"10 GB"_s), u"已使用 2 GB / 10 GB 流量"_s},
        {"delete rule", t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s), u"您確定要刪除規則「Ads」嗎？"_s},
        {"add profile, the one text with straight quotation marks",
         t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         u"來自 "_s + quoted(u"example.com"_s) + u" 的外部連結請求添加新配置。您想要匯入嗎？"_s},
    });
    // The flat operation names its parameter host, while the typed member takes it by position.
    // Both must place "example.com" in the same spot, straight quotation marks included.
    const auto message = std::get<ParameterisedText>(t[addProfileMessage]);
    EXPECT_EQ(message({{u"host"_s, u"example.com"_s}}),
              t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s));
}

TEST(TraditionalChineseCatalogue, LinkedTextsReadTheirTargetsInThisLanguage) {
    const Translations& t = traditional();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // The quoted words are this language's own terms, for instance "連接埠" and "連接埠範圍" for the port
    // range, joined by 或 without spaces between the brackets. The examples after the line break
    // keep the spaces around 或 because they are Latin text or digits.
    expectCases({
        {"url", rule.validUrl(), u"有效的「URL」，例如\nhttps://example.com"_s},
        {"process name", rule.validProcessName(),
         u"有效的「處理程序名稱」，例如\nChrome.exe 或 google chrome 或 chrome"_s},
        {"process path", rule.validProcessPath(),
         u"有效的「處理程序路徑」，例如\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {"port range", rule.validPortRange(), u"有效的「連接埠」或「連接埠範圍」，例如\n80 或 1:65000"_s},
        {"ip cidr", rule.validIpCidr(), u"有效的 IP CIDR，例如\n1.1.1.1 或 192.168.1.0/24"_s},
        {"domain", rule.validDomain(), u"有效的「網域」，例如\nExample.com 或 www.example.com"_s},
        {"domain suffix", rule.validDomainSuffix(), u"有效的「網域後綴」，例如\n.com 或 .tw"_s},
        {"new version", t.text(u"dialogs.newVersion.msg"_s), u"Zel VPN 的新版本已發布。您想立即更新嗎？"_s},
        {"psiphon auto", t.pages.settings.chain.psiphon.regions.auto_(), u"自動"_s},
        {"common auto", t.common.auto_(), u"自動"_s},
    });
}

// The hints that the English file leaves open: the English examples joined by this language's "or"; the suffix
// example names Taiwan where English names Iran.
TEST(TraditionalChineseCatalogue, ExampleHintsKeepTheEnglishExamples) {
    const Translations& t = traditional();
    expectEnglishExampleHints(t, u" 或 "_s);
    // The suffix hint is pinned in full because its example differs from the English ".ir". The
    // same ".com 或 .tw" ends the text of validDomainSuffix() above, so the two change together.
    expectTexts(t, {
                       {u"pages.settings.routing.routeRule.rule.validProcessNameEx",
                        u"Chrome.exe 或 google chrome 或 chrome"_s},
                       {u"pages.settings.routing.routeRule.rule.validPortRangeEx", u"80 或 1:65000"_s},
                       {u"pages.settings.routing.routeRule.rule.validDomainSuffixEx", u".com 或 .tw"_s},
                   });
}

TEST(TraditionalChineseCatalogue, RichTextsHandTheirWordsToTheBuildersInOrder) {
    const Translations& t = traditional();
    // The builders get a pointer to this list and add their mark when they are called, so it has
    // to live as long as they do.
    QStringList calls;
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s, &calls));
    EXPECT_TRUE(intro.text.isEmpty());
    // Building the expected word from the about page keeps link and page title equal; the literal
    // below it makes sure that both are right and not merely the same.
    EXPECT_EQ(childTexts(intro), (QStringList{u"繼續即表示您同意 "_s, u"tap:"_s + t.pages.about.termsAndConditions()}));
    EXPECT_EQ(t.pages.about.termsAndConditions(), u"條款與條件"_s);

    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    // Five children: the two linked terms and the plain words before, between and after them. The
    // last is a lone "。", which follows the link without a space.
    EXPECT_EQ(childTexts(warp), (QStringList{u"Cloudflare WARP 是一個免費的 WireGuard VPN 提供商。"
                                             u"啟用此選項即表示您同意 Cloudflare WARP 的 "_s,
                                             u"tos:服務條款"_s, u" 和 "_s, u"privacy:隱私權政策"_s, u"。"_s}));

    const TextSpan psiphon =
        t.dialogs.psiphonLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(childTexts(psiphon), (QStringList{u"使用 Psiphon 即表示您同意 "_s, u"tos:服務條款"_s, u" 並確認 "_s,
                                                u"privacy:隱私權政策"_s, u"。請在繼續之前仔細閱讀它們。"_s}));
    // Five calls for three texts: one for the intro and two each for the licences. A builder
    // called twice, or privacy called before tos, would change this list.
    EXPECT_EQ(calls, (QStringList{u"tap"_s, u"tos"_s, u"privacy"_s, u"tos"_s, u"privacy"_s}));

    // Takes the spans themselves and not their joined text, since the borders between link and
    // plain words can no longer be seen once joined. The label names the text in a failure.
    expectRichSpacing({{"intro", intro}, {"warp", warp}, {"psiphon", psiphon}});
}

TEST(TraditionalChineseCatalogue, MapsAreNewOrderedMapsAtEveryRead) {
    RouteRuleMaps maps;
    // Sixteen titles in catalogue order. Several of them come back as quoted words in the hints,
    // such as "處理程序名稱" in validProcessName(), so a new wording has to be entered in both places.
    maps.tileTitle = {{u"name"_s, u"名稱"_s},
                      {u"outbound"_s, u"符合時出站"_s},
                      {u"rule_set"_s, u"規則集 URL"_s},
                      {u"package_name"_s, u"套件名稱"_s},
                      {u"process_name"_s, u"處理程序名稱"_s},
                      {u"process_path"_s, u"處理程序路徑"_s},
                      {u"network"_s, u"網路"_s},
                      {u"port_range"_s, u"目標連接埠"_s},
                      {u"source_port_range"_s, u"來源連接埠"_s},
                      {u"protocol"_s, u"協定"_s},
                      {u"ip_cidr"_s, u"目標 IP CIDR"_s},
                      {u"source_ip_cidr"_s, u"來源 IP CIDR"_s},
                      {u"domain"_s, u"網域"_s},
                      {u"domain_suffixe"_s, u"網域後綴"_s},
                      {u"domain_keyword"_s, u"網域關鍵字"_s},
                      {u"domain_regex"_s, u"網域正規表示式"_s}};
    maps.outbound = {{u"proxy"_s, u"代理"_s},
                     {u"direct"_s, u"直連"_s},
                     {u"direct_with_fragment"_s, u"直連並分片"_s},
                     {u"block"_s, u"攔截"_s}};
    maps.network = {{u"all"_s, u"全部"_s}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}};
    // Apart from the first entry the values are protocol names, which are not translated. The keys
    // are lower case while the values keep the usual spelling, such as "BitTorrent".
    maps.protocol = {{u""_s, u"全部"_s},
                     {u"tls"_s, u"TLS"_s},
                     {u"http"_s, u"HTTP"_s},
                     {u"quic"_s, u"QUIC"_s},
                     {u"stun"_s, u"STUN"_s},
                     {u"dns"_s, u"DNS"_s},
                     {u"bittorrent"_s, u"BitTorrent"_s}};
    expectRouteRuleMaps(traditional(), maps);
}

// An empty fixture of its own gives these cases a suite name of their own, apart from the
// simplified ones, and ties them to the LookupCase parameter.
class TraditionalChineseLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(TraditionalChineseLookup, AnswersKeysOnly) {
    expectLookup(traditional(), GetParam());
}

// Keys are the same in all languages, so "domain_suffixe" and "notAvailabeInThisPlatform" have to
// be written in the catalogue's spelling. The cases without a text make sure that a partial path
// or a near miss gets no answer instead of some neighbouring text.
INSTANTIATE_TEST_SUITE_P(
    TraditionalChineseCatalogue, TraditionalChineseLookup,
    ::testing::Values(LookupCase{u"pages.settings.routing.routeRule.rule.protocol.", u"全部"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"網域後綴"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", std::nullopt},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle", std::nullopt},
                      LookupCase{u"pages.settings", std::nullopt}, LookupCase{u"pages.settings.nothing", std::nullopt},
                      LookupCase{u"dialogs.newVersion.currentVersion", u"目前版本："_s},
                      LookupCase{u"dialogs.unknownDomainsWarning.title", u"外部連結警告"_s},
                      LookupCase{u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"您即將造訪："_s},
                      LookupCase{u"common.scanQr", u"掃描 QR Code"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.notAvailabeInThisPlatform",
                                 u"在此平台上無法使用"_s},
                      LookupCase{u"pages.settings.chain.psiphon.regions.auto", u"自動"_s},
                      LookupCase{u"pages.settings.chain.psiphon.regions.kIn", u"印度 (in)"_s},
                      LookupCase{u"intro.info", u"Reliable VPN service for work and life"_s}));

TEST(TraditionalChineseCatalogue, FixedTexts) {
    // Among these are choices that differ from simplified Chinese: "QR Code" stays in English
    // where the other catalogue translates it, and the list name in the GitHub message stands
    // between corner brackets.
    expectTexts(traditional(),
                {
                    {u"pages.proxies.unknownIp", u"未知 IP"_s},
                    {u"pages.settings.routing.generalOptions.regions.cn", u"中國 (cn)"_s},
                    {u"pages.settings.routing.generalOptions.regions.other", u"其他"_s},
                    {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Balancer 策略"_s},
                    {u"pages.settings.routing.generalOptions.balancerStrategy.roundRobin", u"Round Robin"_s},
                    {u"pages.settings.routing.generalOptions.balancerStrategy.consistentHash", u"Consistent Hash"_s},
                    {u"pages.settings.routing.generalOptions.balancerStrategy.stickySession", u"Sticky Session"_s},
                    {u"pages.settings.inbound.directPort", u"本地 Direct 連接埠"_s},
                    {u"pages.settings.inbound.qrCode", u"QR Code"_s},
                    {u"pages.profiles.share.showUrlQr", u"顯示 URL QR Code"_s},
                    {u"dialogs.confirmation.perAppProxy.shareOnGithub.msg",
                     u"透過分享您選擇的應用程式，可以幫助完善「自動選擇」清單"_s},
                    {u"dialogs.proxyInfo.isGroup", u"是群組"_s},
                    {u"dialogs.newVersion.newVersion", u"新版本："_s},
                    {u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"添加配置？"_s},
                    {u"pages.settings.routing.generalOptions.perAppProxy.title", u"依應用程式代理"_s},
                });
}

TEST(TraditionalChineseCatalogue, OneWordingServesKeysThatEnglishTellsApart) {
    // Here "設定檔" serves four keys, which simplified Chinese splits into two pairs with different
    // wordings. The rows of the two languages are therefore not interchangeable.
    expectSharedWordings(
        traditional(),
        {
            {u"退出"_s, {u"common.quit", u"common.exit"}},
            {u"隱藏"_s, {u"common.hide", u"common.hidden"}},
            {u"設定檔"_s,
             {u"common.profile", u"common.configuration", u"pages.profiles.title", u"pages.profileDetails.title"}},
            {u"代理"_s,
             {u"pages.proxies.title", u"pages.settings.routing.routeRule.rule.outbound.proxy",
              u"pages.settings.routing.generalOptions.perAppProxy.modes.proxy",
              u"pages.settings.inbound.shortServiceModes.proxy"}},
            {u"連線"_s, {u"components.stats.connection", u"connection.connect"}},
            {u"上傳"_s, {u"components.stats.uplink", u"components.subscriptionInfo.upload"}},
            {u"下載"_s, {u"components.stats.downlink", u"components.subscriptionInfo.download"}},
            {u"設定無效"_s, {u"errors.profiles.invalidConfig", u"errors.singbox.invalidConfig"}},
        });
}

TEST(TraditionalChineseCatalogue, LabelsEndWithAFullWidthColon) {
    // The helper returns a list of problems and not a yes or no, so a failure prints all of them
    // at once, one per line.
    const QStringList problems = labelProblems(traditional());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST(TraditionalChineseCatalogue, EqualsEnglishExactlyWhereTheListSays) {
    const QSet<QString> listed = keysBothKeepInEnglish() + QSet<QString>{u"pages.settings.inbound.qrCode"_s};
    // The 29 shared keys and the QR code label give 30. If the label moved into the shared list,
    // the union would shrink to 29 and stop here, before the comparison.
    ASSERT_EQ(listed.size(), 30);
    // The comparison is exact. The three balancer names, such as "Round Robin", are written in
    // English here too but are not on the list, so their spelling must differ from the English
    // catalogue's.
    EXPECT_EQ(keysEqualToEnglish(traditional()), listed);
    EXPECT_EQ(emptyKeys(traditional()), keysEmptyEverywhere());
}

TEST(TraditionalChineseCatalogue, NamesCountriesWithTheirLowerCaseCodes) {
    // Han characters, a single space, then a code of two lower-case letters in half-width
    // parentheses, which the group captures: "中國 (cn)" gives "cn". The anchors at both ends rule
    // out further text around it.
    expectCountryEntries(traditional(), QRegularExpression(uR"(^\p{Han}+ \(([a-z]{2})\)$)"_s));
}

TEST(TraditionalChineseCatalogue, FollowsTheCatalogueOrthography) {
    const QStringList problems = orthographyProblems(traditional(), traditionalOrthography());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The checks above would let nothing through if they never fired: each slip here must be caught.
TEST(TraditionalChineseCatalogue, OrthographyChecksCatchTheQuotationSlips) {
    // The same rules as in the scan above, so these samples test the rules in use and not a copy
    // of them.
    const ChineseOrthography rules = traditionalOrthography();
    // The first two show what quoting must look like: straight marks are wrong here, and so is a
    // space after a corner bracket. "配置" and "添加" are refused under ordinary keys. The last sample
    // uses the exempt message key and still fails, because its straight quotation marks lack the
    // spaces around them.
    const TextSample slips[] = {
        {u"pages.profiles.msg.update.successNamed", TextKind::parameterised, u"\"A\" 更新成功"},
        {u"pages.profiles.msg.update.successNamed", TextKind::parameterised, u"「A」 更新成功"},
        {u"dialogs.confirmation.perAppProxy.shareOnGithub.msg", TextKind::text, u"完善“自動選擇”清單"},
        {u"common.profile", TextKind::text, u"配置"},
        {u"common.add", TextKind::text, u"添加"},
        {u"common.file", TextKind::text, u"文件"},
        {u"common.file", TextKind::text, u"档案"},
        {u"dialogs.confirmation.addProfileByDeepLinkWarning.message", TextKind::parameterised, u"來自\"A\"的外部連結"},
    };
    for (const TextSample& slip : slips)
        EXPECT_FALSE(textProblems(slip, rules).isEmpty()) << QString::fromUtf16(slip.text).toStdString();
    // One text that uses all exceptions of this key: straight quotation marks, "配置" and "添加". It
    // differs from the last slip in the spaces around the quotation marks, so the exemption covers
    // the marks and words but not the spacing.
    EXPECT_TRUE(
        textProblems(addProfileMessage, TextKind::parameterised, u"來自 \"A\" 的外部連結請求添加新配置"_s, rules)
            .isEmpty());
}
