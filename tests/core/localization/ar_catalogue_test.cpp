#include "catalogue_test_support.h"
#include "core/localization/translations.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zelno;
using namespace Qt::StringLiterals;

namespace {

using test::childTexts;
using test::marking;

const Translations& arabic() {
    return test::builtRoot(AppLocale::ar);
}

QString flat(QStringView key) {
    return arabic().text(key.toString());
}

} // namespace

TEST(ArabicCatalogue, AnswersEveryKeyFromItsOwnFile) {
    test::expectCompleteCatalogue(AppLocale::ar);
}

TEST(ArabicCatalogue, CountsTakeTheFormOfTheirCategory) {
    const std::vector<test::IntervalCase> cases{
        {0, u""_s, u""_s},
        {1, u"يوم واحد"_s, u"ساعة واحدة"_s},
        {2, u"يومان"_s, u"ساعتان"_s},
        {3, u"3 أيام"_s, u"3 ساعات"_s},
        {5, u"5 أيام"_s, u"5 ساعات"_s},
        {7, u"7 أيام"_s, u"7 ساعات"_s},
        {10, u"10 أيام"_s, u"10 ساعات"_s},
        {11, u"11 يومًا"_s, u"11 ساعة"_s},
        {23, u"23 يومًا"_s, u"23 ساعة"_s},
        {30, u"30 يومًا"_s, u"30 ساعة"_s},
        {99, u"99 يومًا"_s, u"99 ساعة"_s},
        {100, u"100 يوم"_s, u"100 ساعة"_s},
        {101, u"101 يوم"_s, u"101 ساعة"_s},
        {102, u"102 يوم"_s, u"102 ساعة"_s},
        {103, u"103 أيام"_s, u"103 ساعات"_s},
    };
    test::expectIntervals(arabic(), cases);
}

TEST(ArabicCatalogue, ParameterisedTextsPlaceTheirArgumentsInArabicOrder) {
    const Translations& t = arabic();
    const auto& autoSelection = t.pages.settings.routing.generalOptions.perAppProxy.autoSelection;
    const std::vector<std::pair<QString, QString>> typed{
        {t.pages.proxies.delay.result(85), u"التأخير: 85 مللي ثانية"_s},
        {t.pages.profiles.activeProfileName(u"Work"_s), u"اسم الملف النشط: \"Work\"."_s},
        {t.pages.profiles.nonActiveProfileName(u"Work"_s), u"تحديد \"Work\" كملف نشط"_s},
        {t.pages.profiles.freeSubNotFoundForRegion(u"ir"_s), u"لم يتم العثور على اشتراك مجاني لمنطقة \"ir\""_s},
        {t.pages.profiles.msg.update.successNamed(u"Work"_s), u"تم تحديث \"Work\" بنجاح"_s},
        {t.pages.profiles.msg.update.failureNamed(u"Work"_s), u"فشل تحديث \"Work\""_s},
        {autoSelection.toast.regionNotFound(u"cn"_s), u"لم يتم العثور على اختيار تلقائي لمنطقة \"cn\""_s},
        {t.components.subscriptionInfo.remainingDuration(12), u"متبقٍ 12 يوم"_s},
        {t.components.subscriptionInfo.remainingDuration(u"∞"_s), u"متبقٍ ∞ يوم"_s},
        {t.components.subscriptionInfo.remainingTrafficSemanticLabel(u"1.5GiB"_s, u"10GiB"_s),
         u"تم استهلاك 1.5GiB من 10GiB"_s},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s), u"هل أنت متأكد من رغبتك في حذف قاعدة \"Ads\"؟"_s},
        {t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         u"رابط خارجي من \"example.com\" يطلب إضافة ملف شخصي جديد. هل تريد استيراده؟"_s},
    };
    for (const auto& [actual, expected] : typed)
        EXPECT_EQ(actual, expected);

    test::expectParameterisedByKey(
        t, {
               {u"pages.proxies.delay.result"_s, {{u"delay"_s, u"85"_s}}, u"التأخير: 85 مللي ثانية"_s},
               {u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"_s,
                {{u"region"_s, u"ru"_s}},
                u"تم تعطيل ميزة الاختيار التلقائي للبروكسي بسبب تغيير المنطقة إلى \"ru\""_s},
               {u"components.subscriptionInfo.remainingDurationNew"_s, {{u"duration"_s, u"30"_s}}, u"30 يوم"_s},
               {u"components.subscriptionInfo.remainingTrafficSemanticLabel"_s,
                {{u"consumed"_s, u"1GiB"_s}, {u"total"_s, u"2GiB"_s}},
                u"تم استهلاك 1GiB من 2GiB"_s},
               {u"dialogs.confirmation.addProfileByDeepLinkWarning.message"_s,
                {{u"host"_s, u"example.com"_s}},
                u"رابط خارجي من \"example.com\" يطلب إضافة ملف شخصي جديد. هل تريد استيراده؟"_s},
           });
}

TEST(ArabicCatalogue, RichTextsHandTheirOwnWordsToTheBuilders) {
    const Translations& t = arabic();
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s));
    EXPECT_TRUE(intro.text.isEmpty());
    EXPECT_EQ(childTexts(intro), (QStringList{u"بالاستمرار، أنت توافق على "_s, u"tap:الشروط والأحكام"_s}));
    ASSERT_EQ(intro.children.size(), 2u);
    EXPECT_EQ(intro.children[1].text, u"tap:"_s + t.pages.about.termsAndConditions());

    QStringList calls;
    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    EXPECT_EQ(
        childTexts(warp),
        (QStringList{u"Cloudflare WARP هو مزود VPN مجاني لـ WireGuard. بتفعيل هذا الخيار، فإنك توافق على "_s,
                     u"tos:شروط الخدمة"_s, u" و "_s, u"privacy:سياسة الخصوصية"_s, u" الخاصة بـ Cloudflare WARP."_s}));
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));

    const TextSpan psiphon = t.dialogs.psiphonLicense.description(marking(u"tos"_s), marking(u"privacy"_s));
    EXPECT_EQ(childTexts(psiphon),
              (QStringList{u"باستخدام Psiphon، أنت توافق على "_s, u"tos:شروط الخدمة"_s, u" وتقر بـ "_s,
                           u"privacy:سياسة الخصوصية"_s, u". يرجى قراءتها بعناية قبل المتابعة."_s}));

    const auto byKey = std::get<RichText>(t[u"dialogs.psiphonLicense.description"]);
    EXPECT_EQ(childTexts(byKey({{u"tos"_s, marking(u"tos"_s)}, {u"privacy"_s, marking(u"privacy"_s)}})),
              childTexts(psiphon));
}

TEST(ArabicCatalogue, LinkedTextsReadTheirTargetInArabic) {
    const Translations& t = arabic();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    const std::vector<std::pair<QString, QString>> typed{
        {rule.validUrl(), u"\"URL\" صالح مثل\nhttps://example.com"_s},
        {rule.validProcessName(), u"\"اسم العملية\" صالح مثل\nChrome.exe or google chrome or chrome"_s},
        {rule.validProcessPath(),
         u"\"مسار العملية\" صالح مثل\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validPortRange(), u"\"منفذ\" أو \"نطاق منافذ\" صالح مثل\n80 or 1:65000"_s},
        {rule.validIpCidr(), u"IP CIDR صالح مثل\n1.1.1.1 or 192.168.1.0/24"_s},
        {rule.validDomain(), u"\"نطاق\" صالح مثل\nExample.com or www.example.com"_s},
        {rule.validDomainSuffix(), u"\"لاحقة نطاق\" صالحة مثل\n.com or .ir"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"تلقائي"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), t.common.auto_()},
    };
    for (const auto& [actual, expected] : typed)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(flat(u"dialogs.newVersion.msg"), u"إصدار جديد من Zel VPN متاح. هل ترغب في التحديث الآن؟"_s);
    EXPECT_EQ(flat(u"pages.settings.routing.routeRule.rule.validPortRange"), rule.validPortRange());
}

TEST(ArabicCatalogue, MapsKeepTheirEntriesInOrder) {
    const test::RouteRuleMaps maps{
        .tileTitle =
            {
                {u"name"_s, u"الاسم"_s},
                {u"outbound"_s, u"التوجيه عند التطابق"_s},
                {u"rule_set"_s, u"رابط مجموعة القواعد"_s},
                {u"package_name"_s, u"أسماء الحزم"_s},
                {u"process_name"_s, u"أسماء العمليات"_s},
                {u"process_path"_s, u"مسارات العمليات"_s},
                {u"network"_s, u"الشبكات"_s},
                {u"port_range"_s, u"منافذ الوجهة"_s},
                {u"source_port_range"_s, u"منافذ المصدر"_s},
                {u"protocol"_s, u"البروتوكول"_s},
                {u"ip_cidr"_s, u"IP CIDR الوجهة"_s},
                {u"source_ip_cidr"_s, u"IP CIDR المصدر"_s},
                {u"domain"_s, u"النطاق"_s},
                {u"domain_suffixe"_s, u"لاحقة النطاق"_s},
                {u"domain_keyword"_s, u"كلمة مفتاحية للنطاق"_s},
                {u"domain_regex"_s, u"تعبير نمطي للنطاق"_s},
            },
        .outbound = {{u"proxy"_s, u"بروكسي"_s},
                     {u"direct"_s, u"مباشر"_s},
                     {u"direct_with_fragment"_s, u"مباشر مع Fragment"_s},
                     {u"block"_s, u"حظر"_s}},
        .network = test::networkEntries(u"الكل"_s),
        .protocol = test::protocolEntries(u"الكل"_s),
    };
    test::expectRouteRuleMaps(arabic(), maps);
}

TEST(ArabicCatalogue, LookupAnswersKeysAndMapEntriesOnly) {
    const Translations& t = arabic();
    const std::vector<test::LookupCase> cases{
        {u"pages.settings.routing.routeRule.rule.protocol.", u"الكل"_s},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"لاحقة النطاق"_s},
        {u"dialogs.unknownDomainsWarning.title", u"تحذير رابط خارجي"_s},
    };
    for (const test::LookupCase& c : cases)
        test::expectLookup(t, c);
    test::expectNothingForPathsOfNoKey(t);
    EXPECT_EQ(std::get<PluralText>(t[u"common.interval.hour"])(2), u"ساعتان"_s);
}

// Texts whose wording or form the language fixes: shared words, Latin technical names and their case, trailing
// blanks, label colons, line breaks, the two spellings of the progress word and the region labels.
TEST(ArabicCatalogue, FixedTextsHoldTheirExactForm) {
    const std::vector<std::pair<const char16_t*, QString>> cases{
        {u"common.discard", u"تجاهل"_s},
        {u"common.ignore", u"تجاهل"_s},
        {u"common.quit", u"خروج"_s},
        {u"common.exit", u"خروج"_s},
        {u"pages.profileDetails.lastUpdate", u"آخر تحديث"_s},
        {u"dialogs.sortProfiles.sort.lastUpdate", u"آخر تحديث"_s},
        {u"common.all", u"الكل"_s},
        {u"pages.settings.routing.generalOptions.perAppProxy.modes.all", u"الكل"_s},
        {u"pages.settings.routing.routeRule.rule.network.all", u"الكل"_s},
        {u"common.auto", u"تلقائي"_s},
        {u"pages.settings.dns.domainStrategy.auto", u"تلقائي"_s},
        {u"pages.settings.routing.generalOptions.perAppProxy.modes.proxy", u"بروكسي"_s},
        {u"pages.settings.inbound.shortServiceModes.proxy", u"بروكسي"_s},
        {u"pages.about.termsAndConditions", u"الشروط والأحكام"_s},
        {u"pages.settings.dns.domainStrategy.ipv4Only", u"IPv4 فقط"_s},
        {u"pages.settings.inbound.lanSharing", u"مشاركة VPN"_s},
        {u"common.fragment", u"Fragment"_s},
        {u"pages.settings.tlsTricks.enable", u"تفعيل fragment"_s},
        {u"pages.settings.tlsTricks.size", u"حجم fragment"_s},
        {u"pages.settings.tlsTricks.sleep", u"تأخير fragment"_s},
        {u"pages.settings.tlsTricks.padding.enable", u"تفعيل padding"_s},
        {u"pages.settings.tlsTricks.padding.size", u"حجم padding"_s},
        {u"pages.settings.routing.routeRule.rule.onlyTunMode", u"متوفر فقط في وضع TUN"_s},
        {u"pages.settings.inbound.tunImplementation", u"تنفيذ Tun"_s},
        {u"pages.settings.general.useXrayCoreWhenPossible", u"استخدام xray-core عند الإمكان"_s},
        {u"pages.settings.general.clashApiPort", u"منفذ Clash API"_s},
        {u"dialogs.newVersion.currentVersion", u"الإصدار الحالي: "_s},
        {u"dialogs.newVersion.newVersion", u"الإصدار الجديد: "_s},
        {u"dialogs.proxyInfo.fullTag", u"العلامة الكاملة:"_s},
        {u"dialogs.proxyInfo.type", u"النوع:"_s},
        {u"dialogs.proxyInfo.testTime", u"وقت الاختبار:"_s},
        {u"dialogs.proxyInfo.testDelay", u"تأخير الاختبار:"_s},
        {u"dialogs.proxyInfo.isSelected", u"محدد:"_s},
        {u"dialogs.proxyInfo.isGroup", u"مجموعة"_s},
        {u"dialogs.proxyInfo.isSecure", u"آمن:"_s},
        {u"dialogs.proxyInfo.port", u"المنفذ:"_s},
        {u"dialogs.proxyInfo.host", u"المضيف:"_s},
        {u"dialogs.proxyInfo.ip", u"IP:"_s},
        {u"dialogs.proxyInfo.countryCode", u"رمز الدولة:"_s},
        {u"dialogs.proxyInfo.region", u"المنطقة:"_s},
        {u"dialogs.proxyInfo.city", u"المدينة:"_s},
        {u"dialogs.proxyInfo.asn", u"ASN:"_s},
        {u"dialogs.proxyInfo.organization", u"المُنظمة:"_s},
        {u"dialogs.proxyInfo.location", u"الموقع:"_s},
        {u"dialogs.proxyInfo.postalCode", u"الرمز البريدي:"_s},
        {u"dialogs.proxyInfo.download", u"تنزيل:"_s},
        {u"dialogs.proxyInfo.upload", u"رفع:"_s},
        {u"pages.settings.routing.routeRule.empty",
         u"لم يتم إضافة قواعد بعد\n\nاضغط على زر + لإنشاء قاعدة جديدة أو اختر من القواعد المحددة مسبقًا"_s},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
         u"قد يشكل استيراد قواعد التوجيه من مصادر غير موثوقة خطراً أمنياً\nتابع فقط إذا كنت تثق في هذا الرابط"_s},
        {u"dialogs.noActiveProfile.msg",
         u"للبدء، قم بإضافة ملف اتصال يحتوي على تفاصيل اتصال VPN الخاصة بك.\n\nأليس لديك خادم VPN بعد؟ لا تقلق، "
         u"اتبع الدليل أدناه لإعداد واحد بسرعة ومجانًا."_s},
        {u"dialogs.confirmation.perAppProxy.shareOnGithub.msg",
         u"بمشاركة التطبيقات التي اخترتها، فإنك تساعد في إكمال قائمة \"الاختيار التلقائي\""_s},
        {u"connection.connecting", u"جار الاتصال..."_s},
        {u"connection.disconnecting", u"جاري قطع الاتصال..."_s},
        {u"connection.reconnectMsg", u"جاري إعادة الاتصال لتطبيق التغييرات..."_s},
        {u"pages.profileDetails.form.loading", u"جاري إضافة الملف الشخصي..."_s},
        {u"pages.proxies.delay.testing", u"التأخير: قيد الاختبار..."_s},
        {u"pages.settings.routing.generalOptions.regions.ir", u"إيران (ir)"_s},
        {u"pages.settings.routing.generalOptions.regions.cn", u"الصين (cn)"_s},
        {u"pages.settings.routing.generalOptions.regions.other", u"أخرى"_s},
        {u"pages.settings.chain.psiphon.regions.kIn", u"الهند (in)"_s},
        {u"common.appTitle", u"Zel VPN"_s},
        {u"intro.info", u"Reliable VPN service for work and life"_s},
    };
    test::expectTexts(arabic(), cases);
}

// 38 keys in all: the texts that every language shares with English and these.
TEST(ArabicCatalogue, KeepsTheEnglishTextExactlyWhereItsLanguageDoes) {
    test::expectEnglishTextsExactly(arabic(),
                                    {
                                        u"common.fragment"_s,
                                        u"common.psiphon"_s,
                                        u"intro.info"_s,
                                        u"pages.settings.routing.routeRule.rule.validProcessNameEx"_s,
                                        u"pages.settings.routing.routeRule.rule.validPortRangeEx"_s,
                                        u"pages.settings.routing.routeRule.rule.validIpCidrEx"_s,
                                        u"pages.settings.routing.routeRule.rule.validDomainEx"_s,
                                        u"pages.settings.routing.routeRule.rule.validDomainSuffixEx"_s,
                                        u"pages.settings.routing.generalOptions.balancerStrategy.roundRobin"_s,
                                        u"pages.settings.routing.generalOptions.balancerStrategy.consistentHash"_s,
                                        u"pages.settings.routing.generalOptions.balancerStrategy.stickySession"_s,
                                        u"dialogs.proxyInfo.ip"_s,
                                        u"dialogs.proxyInfo.asn"_s,
                                    });
}

// Arabic letters and punctuation only (never the Persian yeh, keheh or the letters Arabic lacks, never a non-joiner),
// ASCII digits, no directional controls: texts are stored in logical order.
TEST(ArabicCatalogue, WritesArabicOrthography) {
    const QRegularExpression foreign(u"[\u06CC\u06A9\u06AF\u067E\u0686\u0698\u200C]"_s);
    const QRegularExpression asciiPunctuation(u"[,;?]"_s);
    const QRegularExpression otherDigits(u"[\u0660-\u0669\u06F0-\u06F9]"_s);
    const QRegularExpression bidiControls(u"[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]"_s);
    for (const TextKeyInfo& info : textKeyTable()) {
        const QString own = test::ownPieces(AppLocale::ar, info).join(u'\n');
        const std::string key = info.key.toString().toStdString();
        EXPECT_FALSE(own.contains(foreign)) << key;
        EXPECT_FALSE(own.contains(asciiPunctuation)) << key;
        EXPECT_FALSE(own.contains(otherDigits)) << key;
        EXPECT_FALSE(own.contains(bidiControls)) << key;
    }
}

TEST(ArabicCatalogue, RegionLabelsEndWithTheirCode) {
    test::expectCountryEntries(arabic(), QRegularExpression(u"^[\u0621-\u064A ]+ \\(([a-z]{2})\\)$"_s));
}

// Technical names stay in Latin script wherever the English text names them; the rule set's link is the one title
// that says it in Arabic words.
TEST(ArabicCatalogue, KeepsTechnicalNamesInLatinScript) {
    QList<std::pair<QString, QRegularExpression>> names;
    for (const QString& name : {u"VPN"_s, u"IP"_s, u"DNS"_s, u"QR"_s, u"JSON"_s, u"URL"_s, u"TLS"_s, u"SNI"_s,
                                u"IPv4"_s, u"IPv6"_s, u"WARP"_s, u"Psiphon"_s, u"WireGuard"_s})
        names.append({name, QRegularExpression(u"(?<![A-Za-z0-9-])"_s + name + u"(?![A-Za-z0-9-])"_s)});
    const QSet<QString> saidInWords{u"pages.settings.routing.routeRule.rule.tileTitle.rule_set"_s};
    for (const TextKeyInfo& info : textKeyTable()) {
        const QString key = info.key.toString();
        if (saidInWords.contains(key))
            continue;
        const QString englishText = test::ownPieces(AppLocale::en, info).join(u'\n');
        const QString arabicText = test::ownPieces(AppLocale::ar, info).join(u'\n');
        for (const auto& [name, word] : names) {
            if (englishText.contains(word)) {
                EXPECT_TRUE(arabicText.contains(word)) << key.toStdString() << " lacks " << name.toStdString();
            }
        }
    }
}
