/*
 * Checks the simplified Chinese catalogue: exact wordings through typed members and flat keys, and
 * then rules that run over the catalogue as a whole, such as spacing, punctuation, script and
 * vocabulary. Most tests take the root from simplified() and pass it with a table of expected
 * values to helpers that do the comparing. simplifiedOrthography() holds what is particular to
 * this language, and both the catalogue scan and the test of deliberate slips use it, so a
 * loosened rule shows up in the second even when the first still passes. A changed translation
 * usually needs its new wording in several tables here, because linked texts and shared wordings
 * repeat it.
 */
#include "chinese_catalogue_checks.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;

namespace {

const Translations& simplified() {
    return builtRoot(AppLocale::zhCn);
}

ChineseOrthography simplifiedOrthography() {
    ChineseOrthography rules;
    // The full-width marks this catalogue uses. The exclamation mark "！" and the corner brackets
    // "「」" are absent, so "错误！" and "错误「A」" are among the slips below.
    rules.punctuation = u"，。：？；、（）"_s;
    // Curly quotation marks are tied to one key, whose text quotes the name of a list. Under
    // another key, as in the slip "“开始”" for common.start, they are reported.
    rules.punctuationOnlyIn = {{u'“', u"dialogs.confirmation.perAppProxy.shareOnGithub.msg"_s},
                               {u'”', u"dialogs.confirmation.perAppProxy.shareOnGithub.msg"_s}};
    // Inserted names stand between straight quotation marks here, as in "\"A\" 更新成功". A plain text
    // such as "\"开始\"" is still a slip.
    rules.straightQuotesInEntries = true;
    // This catches the wrong script character by character, as in "設定". The terms below are spelt
    // in simplified characters because a Taiwan word written that way, such as "设定", would pass
    // this check.
    rules.otherScript = traditionalOnlyCharacters();
    // The Taiwan words for the catalogue's terms.
    for (const QString& term :
         {u"设定"_s,   u"连接埠"_s, u"网路"_s,   u"伺服器"_s, u"档案"_s, u"汇入"_s,     u"汇出"_s,
          u"储存"_s,   u"重设"_s,   u"预设"_s,   u"程式"_s,   u"位址"_s, u"协定"_s,     u"连线"_s,
          u"剪贴簿"_s, u"授权"_s,   u"新增"_s,   u"停用"_s,   u"网域"_s, u"处理程序"_s, u"资料"_s,
          u"品质"_s,   u"最佳化"_s, u"使用者"_s, u"逾时"_s,   u"登入"_s, u"支援"_s,     u"讯息"_s})
        rules.forbiddenTerms.push_back({term, {}});
    // Adding two QSets gives their union. The example hints belong here because they are mostly
    // Latin letters and digits, as in "80 或 1:65000".
    rules.latinKeys = keysBothKeepInEnglish() + exampleHintKeys();
    return rules;
}

} // namespace

TEST(SimplifiedChineseCatalogue, HoldsEveryKeyWithoutIssues) {
    expectCompleteCatalogue(AppLocale::zhCn);
    // The plural tag leaves out the region while the locale tag keeps it, so both Chinese
    // catalogues share the plural tag "zh" and differ in the locale tag.
    EXPECT_EQ(pluralTag(AppLocale::zhCn), u"zh"_s);
    EXPECT_EQ(localeTag(AppLocale::zhCn), u"zh_CN"_s);
    EXPECT_EQ(textDirection(AppLocale::zhCn), Qt::LeftToRight);
}

TEST(SimplifiedChineseCatalogue, CountsTakeTheZeroOrTheOtherForm) {
    expectZeroOneAndOtherForms(AppLocale::zhCn);
    // Each row holds a count, the text for days and the text for hours. The noun does not change
    // between 1 and 2, unlike English "1 day" and "2 days". The row for 1000000 shows that digits
    // are not grouped.
    expectIntervals(simplified(), {
                                      {0, u""_s, u""_s},
                                      {1, u"1 天"_s, u"1 小时"_s},
                                      {2, u"2 天"_s, u"2 小时"_s},
                                      {7, u"7 天"_s, u"7 小时"_s},
                                      {12, u"12 天"_s, u"12 小时"_s},
                                      {24, u"24 天"_s, u"24 小时"_s},
                                      {30, u"30 天"_s, u"30 小时"_s},
                                      {1000000, u"1000000 天"_s, u"1000000 小时"_s},
                                  });
}

TEST(SimplifiedChineseCatalogue, ParameterisedTextsJoinTheirPiecesExactly) {
    const Translations& t = simplified();
    const auto& profiles = t.pages.profiles;
    const auto& info = t.components.subscriptionInfo;
    // The cases give a label, the actual text and the expected one. quoted() puts the straight
    // quotation marks around the inserted value, and the spaces outside them belong to the
    // translation. After a full-width colon there is no space: "当前配置文件：" is followed directly by
    // the quoted name.
    expectCases({
        {"delay result", t.pages.proxies.delay.result(85), u"延迟：85毫秒"_s},
        {"active profile", profiles.activeProfileName(u"A"_s), u"当前配置文件："_s + quoted(u"A"_s)},
        {"non-active profile", profiles.nonActiveProfileName(u"A"_s),
         u"选择 "_s + quoted(u"A"_s) + u" 作为当前配置文件"_s},
        {"no free subscription", profiles.freeSubNotFoundForRegion(u"ir"_s),
         u"未找到 "_s + quoted(u"ir"_s) + u" 地区的免费订阅"_s},
        {"updated", profiles.msg.update.successNamed(u"A"_s), quoted(u"A"_s) + u" 更新成功"_s},
        {"not updated", profiles.msg.update.failureNamed(u"A"_s), u"更新 "_s + quoted(u"A"_s) + u" 失败"_s},
        {"region not found",
         t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         u"未找到 "_s + quoted(u"cn"_s) + u" 地区的自动选择"_s},
        {"auto selection disabled",
         t.text(u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"_s,
                {{u"region"_s, u"ru"_s}}),
         u"由于地区更改为 "_s + quoted(u"ru"_s) + u"，分应用代理的自动选择功能已被禁用"_s},
        {"remaining days", info.remainingDuration(12), u"剩余 12 天"_s},
        {"remaining unlimited", info.remainingDuration(u"∞"_s), u"剩余 ∞ 天"_s},
        {"days", t.text(u"components.subscriptionInfo.remainingDurationNew"_s, {{u"duration"_s, u"30"_s}}), u"30 天"_s},
        {"traffic", info.remainingTrafficSemanticLabel(u"2 GB"_s, u"10 GB"_s), u"已使用 2 GB / 10 GB 流量"_s},
        {"delete rule", t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s),
         u"您确定要删除规则 "_s + quoted(u"Ads"_s) + u" 吗？"_s},
        {"add profile", t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         u"来自 "_s + quoted(u"example.com"_s) + u" 的外部链接请求添加新配置。您想要导入吗？"_s},
    });
    // The same text through its flat key, where the arguments go by name. This confirms that
    // consumed and total land in the places the typed member gives them.
    const auto traffic = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingTrafficSemanticLabel"]);
    EXPECT_EQ(traffic({{u"consumed"_s, u"1 GB"_s}, {u"total"_s, u"5 GB"_s}}),
              info.remainingTrafficSemanticLabel(u"1 GB"_s, u"5 GB"_s));
}

TEST(SimplifiedChineseCatalogue, LinkedTextsReadTheirTargetsInThisLanguage) {
    const Translations& t = simplified();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // These pieces recur in most of the hints. For the port range they give 有效的, the quoted "端口",
    // 或, the quoted "端口范围", then "，例如", a line break and the examples. Quoted words such as "进程名"
    // are also tile titles, so rewording one affects both tests.
    const QString valid = u"有效的 "_s;
    const QString like = u"，例如\n"_s;
    expectCases({
        {"url", rule.validUrl(), valid + quoted(u"URL"_s) + like + u"https://example.com"_s},
        {"process name", rule.validProcessName(),
         valid + quoted(u"进程名"_s) + like + u"Chrome.exe 或 google chrome 或 chrome"_s},
        {"process path", rule.validProcessPath(),
         valid + quoted(u"进程路径"_s) + like + u"C:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {"port range", rule.validPortRange(),
         valid + quoted(u"端口"_s) + u" 或 "_s + quoted(u"端口范围"_s) + like + u"80 或 1:65000"_s},
        {"ip cidr", rule.validIpCidr(), u"有效的 IP CIDR，例如\n1.1.1.1 或 192.168.1.0/24"_s},
        {"domain", rule.validDomain(), valid + quoted(u"域名"_s) + like + u"Example.com 或 www.example.com"_s},
        {"domain suffix", rule.validDomainSuffix(), valid + quoted(u"域名后缀"_s) + like + u".com 或 .ir"_s},
        {"new version", t.text(u"dialogs.newVersion.msg"_s), u"Zel VPN 的新版本已发布。您想现在更新吗？"_s},
        {"psiphon auto", t.pages.settings.chain.psiphon.regions.auto_(), u"自动"_s},
        {"common auto", t.common.auto_(), u"自动"_s},
    });
}

// The hints that the English file leaves open: the English examples joined by this language's "or".
TEST(SimplifiedChineseCatalogue, ExampleHintsKeepTheEnglishExamples) {
    const Translations& t = simplified();
    // The joining word is passed with its spaces, since the examples on both sides may be Latin
    // text or digits. The literals after it pin three hints in full.
    expectEnglishExampleHints(t, u" 或 "_s);
    expectTexts(t, {
                       {u"pages.settings.routing.routeRule.rule.validProcessNameEx",
                        u"Chrome.exe 或 google chrome 或 chrome"_s},
                       {u"pages.settings.routing.routeRule.rule.validPortRangeEx", u"80 或 1:65000"_s},
                       {u"pages.settings.routing.routeRule.rule.validDomainSuffixEx", u".com 或 .ir"_s},
                   });
}

TEST(SimplifiedChineseCatalogue, RichTextsHandTheirWordsToTheBuildersInOrder) {
    const Translations& t = simplified();
    // Collects the marks of the builders as they are called. It is shared by the three texts of
    // this test and has to outlive the builders, which get its address.
    QStringList calls;
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s, &calls));
    EXPECT_TRUE(intro.text.isEmpty());
    // The link word is compared with the title on the about page, so the two cannot drift apart.
    // The literal on the next line fixes the wording itself.
    EXPECT_EQ(childTexts(intro), (QStringList{u"继续即表示您同意 "_s, u"tap:"_s + t.pages.about.termsAndConditions()}));
    EXPECT_EQ(t.pages.about.termsAndConditions(), u"条款与条件"_s);

    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(childTexts(warp), (QStringList{u"Cloudflare WARP 是一个免费的 WireGuard VPN 提供商。"
                                             u"启用此选项即表示您同意 Cloudflare WARP 的 "_s,
                                             u"tos:服务条款"_s, u" 和 "_s, u"privacy:隐私政策"_s, u"。"_s}));

    const TextSpan psiphon =
        t.dialogs.psiphonLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(childTexts(psiphon), (QStringList{u"使用 Psiphon 即表示您同意 "_s, u"tos:服务条款"_s, u" 并确认 "_s,
                                                u"privacy:隐私政策"_s, u"。请在继续之前仔细阅读它们。"_s}));
    // One entry per builder and text: the catalogue calls each builder once, in reading order,
    // over all three texts.
    EXPECT_EQ(calls, (QStringList{u"tap"_s, u"tos"_s, u"privacy"_s, u"tos"_s, u"privacy"_s}));

    // Spacing where a link meets its neighbours is checked on the spans, because a border runs
    // between two strings. The words before a link end in a space, while the full stop "。" follows
    // a link directly.
    expectRichSpacing({{"intro", intro}, {"warp", warp}, {"psiphon", psiphon}});
}

TEST(SimplifiedChineseCatalogue, MapsAreNewOrderedMapsAtEveryRead) {
    // The helper gets the four maps together. The entries are listed in catalogue order, which is
    // the same as in English: "name" comes first and "domain_suffixe" is at index 13.
    RouteRuleMaps maps;
    maps.tileTitle = {{u"name"_s, u"名称"_s},
                      {u"outbound"_s, u"匹配时出站"_s},
                      {u"rule_set"_s, u"规则集 URL"_s},
                      {u"package_name"_s, u"包名"_s},
                      {u"process_name"_s, u"进程名"_s},
                      {u"process_path"_s, u"进程路径"_s},
                      {u"network"_s, u"网络"_s},
                      {u"port_range"_s, u"目标端口"_s},
                      {u"source_port_range"_s, u"源端口"_s},
                      {u"protocol"_s, u"协议"_s},
                      {u"ip_cidr"_s, u"目标 IP CIDR"_s},
                      {u"source_ip_cidr"_s, u"源 IP CIDR"_s},
                      {u"domain"_s, u"域名"_s},
                      {u"domain_suffixe"_s, u"域名后缀"_s},
                      {u"domain_keyword"_s, u"域名关键词"_s},
                      {u"domain_regex"_s, u"域名正则表达式"_s}};
    maps.outbound = {{u"proxy"_s, u"代理"_s},
                     {u"direct"_s, u"直连"_s},
                     {u"direct_with_fragment"_s, u"直连并分片"_s},
                     {u"block"_s, u"拦截"_s}};
    maps.network = {{u"all"_s, u"全部"_s}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}};
    // The protocol names stay as they are in English, and the first entry alone is translated.
    maps.protocol = {{u""_s, u"全部"_s},
                     {u"tls"_s, u"TLS"_s},
                     {u"http"_s, u"HTTP"_s},
                     {u"quic"_s, u"QUIC"_s},
                     {u"stun"_s, u"STUN"_s},
                     {u"dns"_s, u"DNS"_s},
                     {u"bittorrent"_s, u"BitTorrent"_s}};
    expectRouteRuleMaps(simplified(), maps);
}

class SimplifiedChineseLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(SimplifiedChineseLookup, AnswersKeysOnly) {
    expectLookup(simplified(), GetParam());
}

// The refused keys cover a wrong spelling, a map's own path, a section, and an unknown name below
// an existing section. "intro.info" is answered with an English sentence, which is the expected
// text in this language too.
INSTANTIATE_TEST_SUITE_P(
    SimplifiedChineseCatalogue, SimplifiedChineseLookup,
    ::testing::Values(LookupCase{u"pages.settings.routing.routeRule.rule.protocol.", u"全部"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"域名后缀"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", std::nullopt},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle", std::nullopt},
                      LookupCase{u"pages.settings", std::nullopt}, LookupCase{u"pages.settings.nothing", std::nullopt},
                      LookupCase{u"dialogs.newVersion.currentVersion", u"当前版本："_s},
                      LookupCase{u"dialogs.unknownDomainsWarning.title", u"外部链接警告"_s},
                      LookupCase{u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"您即将访问："_s},
                      LookupCase{u"common.msg.permission.denied", u"权限被拒绝"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.notAvailabeInThisPlatform",
                                 u"在此平台上不可用"_s},
                      LookupCase{u"pages.settings.chain.psiphon.regions.auto", u"自动"_s},
                      LookupCase{u"pages.settings.chain.psiphon.regions.kIn", u"印度 (in)"_s},
                      LookupCase{u"intro.info", u"Reliable VPN service for work and life"_s}));

TEST(SimplifiedChineseCatalogue, FixedTexts) {
    // Wordings that a general rule could not judge. Latin words such as "Balancer" and "Direct"
    // stand between spaces, and the GitHub message is the one text that may use curly quotation
    // marks.
    expectTexts(simplified(), {
                                  {u"pages.proxies.unknownIp", u"未知 IP"_s},
                                  {u"pages.settings.routing.generalOptions.regions.cn", u"中国 (cn)"_s},
                                  {u"pages.settings.routing.generalOptions.regions.other", u"其他"_s},
                                  {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Balancer 策略"_s},
                                  {u"pages.settings.inbound.directPort", u"本地 Direct 端口"_s},
                                  {u"pages.settings.inbound.qrCode", u"二维码"_s},
                                  {u"dialogs.confirmation.perAppProxy.shareOnGithub.msg",
                                   u"通过分享您选择的应用，可以帮助完善“自动选择”列表"_s},
                                  {u"dialogs.proxyInfo.isGroup", u"是组"_s},
                                  {u"dialogs.newVersion.newVersion", u"新版本："_s},
                                  {u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"添加配置？"_s},
                                  {u"pages.settings.routing.generalOptions.perAppProxy.title", u"分应用代理"_s},
                              });
}

TEST(SimplifiedChineseCatalogue, OneWordingServesKeysThatEnglishTellsApart) {
    // Each row gives one wording and the keys that must all carry it. Rewording "代理", for example,
    // means changing four keys together, and the tile map and lookup tables may repeat the word as
    // well.
    expectSharedWordings(simplified(),
                         {
                             {u"退出"_s, {u"common.quit", u"common.exit"}},
                             {u"隐藏"_s, {u"common.hide", u"common.hidden"}},
                             {u"配置"_s, {u"common.profile", u"common.configuration"}},
                             {u"配置文件"_s, {u"pages.profiles.title", u"pages.profileDetails.title"}},
                             {u"代理"_s,
                              {u"pages.proxies.title", u"pages.settings.routing.routeRule.rule.outbound.proxy",
                               u"pages.settings.routing.generalOptions.perAppProxy.modes.proxy",
                               u"pages.settings.inbound.shortServiceModes.proxy"}},
                             {u"连接"_s, {u"components.stats.connection", u"connection.connect"}},
                             {u"上传"_s, {u"components.stats.uplink", u"components.subscriptionInfo.upload"}},
                             {u"下载"_s, {u"components.stats.downlink", u"components.subscriptionInfo.download"}},
                             {u"配置无效"_s, {u"errors.profiles.invalidConfig", u"errors.singbox.invalidConfig"}},
                         });
}

TEST(SimplifiedChineseCatalogue, LabelsEndWithAFullWidthColon) {
    // The colon in question is "：", as in "当前版本：". A half-width colon or a space before the
    // full-width one is a slip, as the samples at the end show.
    const QStringList problems = labelProblems(simplified());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST(SimplifiedChineseCatalogue, EqualsEnglishExactlyWhereTheListSays) {
    const QString balancer = u"pages.settings.routing.generalOptions.balancerStrategy."_s;
    const QSet<QString> listed =
        keysBothKeepInEnglish() +
        QSet<QString>{balancer + u"roundRobin"_s, balancer + u"consistentHash"_s, balancer + u"stickySession"_s};
    // The 29 shared keys and the three balancer names give 32. A set drops duplicates, so this
    // also fails if one of the three joins the shared list.
    ASSERT_EQ(listed.size(), 32);
    // Set equality works both ways: it reports a key that still reads as in English without being
    // listed, and a listed key that has since been translated.
    EXPECT_EQ(keysEqualToEnglish(simplified()), listed);
    EXPECT_EQ(emptyKeys(simplified()), keysEmptyEverywhere());
}

TEST(SimplifiedChineseCatalogue, NamesCountriesWithTheirLowerCaseCodes) {
    // The pattern asks for Han characters, one space and two lower-case letters in half-width
    // parentheses; the group captures the code. "印度 (in)" matches and gives "in", while "中国(cn)"
    // fails for lack of the space.
    expectCountryEntries(simplified(), QRegularExpression(uR"(^\p{Han}+ \(([a-z]{2})\)$)"_s));
}

TEST(SimplifiedChineseCatalogue, FollowsTheCatalogueOrthography) {
    const QStringList problems = orthographyProblems(simplified(), simplifiedOrthography());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The checks above would let nothing through if they never fired: each slip here must be caught.
TEST(SimplifiedChineseCatalogue, OrthographyChecksCatchTheUsualSlips) {
    const ChineseOrthography rules = simplifiedOrthography();
    // The key matters as much as the text, since some rules depend on it. The first samples break
    // the spacing: no space between Han and Latin text, a trailing space, a double space. Then
    // come half-width punctuation, marks outside the list, a traditional character, a Taiwan word
    // and digits of another form, followed by quotation marks that are misplaced, spaced inside or
    // left open.
    const TextSample slips[] = {
        {u"pages.proxies.unknownIp", TextKind::text, u"未知IP"},
        {u"pages.proxies.unknownIp", TextKind::text, u"IP未知"},
        {u"common.cancel", TextKind::text, u"取消 "},
        {u"common.cancel", TextKind::text, u"确定  取消"},
        {u"dialogs.proxyInfo.port", TextKind::text, u"端口: "},
        {u"dialogs.proxyInfo.port", TextKind::text, u"端口 ："},
        {u"errors.unexpected", TextKind::text, u"错误，请重试!"},
        {u"errors.unexpected", TextKind::text, u"错误, 请重试"},
        {u"errors.unexpected", TextKind::text, u"错误！"},
        {u"errors.unexpected", TextKind::text, u"错误「A」"},
        {u"common.profile", TextKind::text, u"設定"},
        {u"common.profile", TextKind::text, u"设定档"},
        {u"common.version", TextKind::text, u"版本 ２"},
        {u"common.version", TextKind::text, u"版本 ٣"},
        {u"common.start", TextKind::text, u"“开始”"},
        {u"common.start", TextKind::text, u"\"开始\""},
        {u"pages.profiles.activeProfileName", TextKind::parameterised, u"当前配置文件\"A\""},
        {u"pages.profiles.activeProfileName", TextKind::parameterised, u"当前配置文件：\" A \""},
        {u"pages.profiles.activeProfileName", TextKind::parameterised, u"当前配置文件：\"A"},
        {u"connection.connected", TextKind::text, u"已连接..."},
        {u"pages.settings.routing.generalOptions.regions.cn", TextKind::text, u"中国(cn)"},
        {u"pages.settings.routing.routeRule.empty", TextKind::text, u"点击 + 按钮"},
    };
    // It is enough that some problem is reported; which one is not checked. A sample should
    // therefore break a single rule, or another rule could hide that its own has stopped working.
    for (const TextSample& slip : slips)
        EXPECT_FALSE(textProblems(slip, rules).isEmpty()) << QString::fromUtf16(slip.text).toStdString();

    // The counterpart to the slips, so that a check that rejects everything fails as well. Three
    // dots pass for connecting although "已连接..." is refused for connected, and "中国 (cn)" differs
    // from its slip by one space.
    const TextSample fine[] = {
        {u"connection.connecting", TextKind::text, u"正在连接..."},
        {u"pages.settings.routing.generalOptions.regions.cn", TextKind::text, u"中国 (cn)"},
        {u"pages.profiles.msg.update.successNamed", TextKind::parameterised, u"\"A\" 更新成功"},
        {u"components.subscriptionInfo.remainingTrafficSemanticLabel", TextKind::parameterised, u"已使用 A / B 流量"},
        {u"pages.settings.general.useXrayCoreWhenPossible", TextKind::text, u"尽可能使用 xray-core"},
    };
    for (const TextSample& sample : fine) {
        const QStringList problems = textProblems(sample, rules);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }

    TextSpan unspaced;
    // The link in the middle has two borders, 同意 to 条款 and 条款 to 和. Neither has a space, which
    // makes two problems.
    unspaced.children = {TextSpan{u"同意"_s, {}, {}}, TextSpan{u"条款"_s, [] {}, {}}, TextSpan{u"和"_s, {}, {}}};
    EXPECT_EQ(richSpacingProblems(u"rich"_s, unspaced).size(), 2);
}
