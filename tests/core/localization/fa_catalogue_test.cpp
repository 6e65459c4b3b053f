/*
 * Checks the Persian texts of the translation tree, both as exact wording and as spelling rules
 * that hold across the catalogue. The tests reach a text in two ways: through typed members of the
 * root that persian() returns, and through a dotted key, either by text() or by the index
 * operator. Several tests compare the two ways, so that they cannot drift apart. The exact tests
 * hold written-out expectations, in which nj() turns bars into non-joiners. The lints instead walk
 * the key table through ownTexts() and put the key of the offending text into the failure message.
 */
#include "catalogue_test_support.h"
#include "core/localization/translations.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zelno;
using namespace Qt::StringLiterals;

namespace {

using test::childTexts;
using test::marking;

const Translations& persian() {
    return test::builtRoot(AppLocale::fa);
}

// Looks a text up by its dotted key rather than through a typed member. The view is copied into a
// string first because text() is called with one.
QString flat(QStringView key) {
    return persian().text(key.toString());
}

// Expected texts mark each zero-width non-joiner with "|", so that they show where the non-joiners stand.
QString nj(const char16_t* text) {
    // Replaces every bar in the literal, so a text passed through here cannot expect a real one.
    // The literal must end with a null character, since no length is given.
    return QString::fromUtf16(text).replace(u'|', QChar(0x200C));
}

// Every key's own pieces in one text, for the lints.
QList<std::pair<QString, QString>> ownTexts() {
    QList<std::pair<QString, QString>> texts;
    // Follows the order of the key table, which the last test relies on when it compares lists of
    // keys. The line break between pieces is not a letter, so the end of one piece and the start
    // of the next can never be read as one word by the lints.
    for (const TextKeyInfo& info : textKeyTable())
        texts.append({info.key.toString(), test::ownPieces(AppLocale::fa, info).join(u'\n')});
    return texts;
}

} // namespace

TEST(PersianCatalogue, AnswersEveryKeyFromItsOwnFile) {
    test::expectCompleteCatalogue(AppLocale::fa);
}

TEST(PersianCatalogue, CountsShowTheNumberBeforeTheUnit) {
    // The noun stays the same after any number in Persian, so the rows for 1 and for 30 differ
    // only in their digits. The digits are expected in ASCII, as the digit lint below also
    // demands.
    const std::vector<test::IntervalCase> cases{
        {0, u""_s, u""_s},
        {1, u"1 روز"_s, u"1 ساعت"_s},
        {2, u"2 روز"_s, u"2 ساعت"_s},
        {5, u"5 روز"_s, u"5 ساعت"_s},
        {7, u"7 روز"_s, u"7 ساعت"_s},
        {23, u"23 روز"_s, u"23 ساعت"_s},
        {30, u"30 روز"_s, u"30 ساعت"_s},
    };
    test::expectIntervals(persian(), cases);
}

// Guillemets round seven arguments, straight quotation marks round the two regions of the per-app auto selection,
// and the other four stand bare.
TEST(PersianCatalogue, ParameterisedTextsQuoteTheirArgumentsThePersianWay) {
    const Translations& t = persian();
    const auto& autoSelection = t.pages.settings.routing.generalOptions.perAppProxy.autoSelection;
    // The calls run while the list is built, so each row already holds the finished text beside
    // the expected one. The remaining duration is asked for once with the number 12 and once with
    // the sign ∞, because the parameter takes a text as well as a number.
    const std::vector<std::pair<QString, QString>> typed{
        {t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         nj(u"یک لینک خارجی از «example.com» درخواست افزودن پروفایل جدید دارد. آیا می|خواهید آن را وارد کنید؟")},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s), u"آیا از حذف قانون «Ads» مطمئن هستید؟"_s},
        {t.components.subscriptionInfo.remainingTrafficSemanticLabel(u"1.5GiB"_s, u"10GiB"_s),
         u"1.5GiB از 10GiB ترافیک مصرف شده"_s},
        {t.components.subscriptionInfo.remainingDuration(12), nj(u"12 روز باقی|مانده")},
        {t.components.subscriptionInfo.remainingDuration(u"∞"_s), nj(u"∞ روز باقی|مانده")},
        {autoSelection.toast.regionNotFound(u"cn"_s), u"انتخاب خودکار برای منطقه \"cn\" یافت نشد"_s},
        {t.pages.profiles.msg.update.failureNamed(u"Work"_s), nj(u"به|روزرسانی «Work» ناموفق بود")},
        {t.pages.profiles.msg.update.successNamed(u"Work"_s), nj(u"«Work» با موفقیت به|روز شد")},
        {t.pages.profiles.freeSubNotFoundForRegion(u"ir"_s), u"اشتراک رایگان برای منطقه «ir» یافت نشد"_s},
        {t.pages.profiles.nonActiveProfileName(u"Work"_s), u"انتخاب «Work» به عنوان پروفایل فعال"_s},
        {t.pages.profiles.activeProfileName(u"Work"_s), u"نام پروفایل فعال: «Work»"_s},
        {t.pages.proxies.delay.result(85), nj(u"تأخیر: 85 میلی|ثانیه")},
    };
    // EXPECT_EQ does not end the test, so one wrong row leaves the later rows still compared.
    for (const auto& [actual, expected] : typed)
        EXPECT_EQ(actual, expected);

    // The same kind of text is reached by key here, with arguments given by parameter name and as
    // strings: "85" must yield what the number 85 yields in the typed list above. The key says
    // delete where the member is delete_, since the bare word is reserved in C++.
    test::expectParameterisedByKey(
        t, {
               {u"components.subscriptionInfo.remainingDurationNew"_s, {{u"duration"_s, u"30"_s}}, u"30 روز"_s},
               {u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"_s,
                {{u"region"_s, u"ir"_s}},
                u"قابلیت انتخاب خودکار برای پروکسی هر برنامه به دلیل تغییر منطقه به \"ir\" غیرفعال شد"_s},
               {u"dialogs.confirmation.routeRule.delete.msg"_s,
                {{u"rulename"_s, u"Ads"_s}},
                u"آیا از حذف قانون «Ads» مطمئن هستید؟"_s},
               {u"pages.proxies.delay.result"_s, {{u"delay"_s, u"85"_s}}, nj(u"تأخیر: 85 میلی|ثانیه")},
           });
}

TEST(PersianCatalogue, RichTextsCloseWithTheirVerb) {
    const Translations& t = persian();
    // The builder made by marking() puts its name and a colon before the text it receives. The
    // expected "tap:" therefore shows which child went through the builder and which is plain
    // text.
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s));
    // The root span carries no text of its own; the whole sentence lies in its children. The
    // blanks at the edges of the pieces matter, because nothing else parts the link from the words
    // around it.
    EXPECT_TRUE(intro.text.isEmpty());
    EXPECT_EQ(childTexts(intro), (QStringList{u"با ادامه، شما با "_s, u"tap:شرایط و ضوابط"_s, nj(u" موافقت می|کنید")}));
    // An ASSERT rather than an EXPECT, as the next line indexes the second child and must not run
    // when there are fewer.
    ASSERT_EQ(intro.children.size(), 3u);
    // Ties the link to the title of the terms page, so rewording one without the other fails.
    EXPECT_EQ(intro.children[1].text, u"tap:"_s + t.pages.about.termsAndConditions());
    // A builder that returns an empty span must still leave its child in place, so the count stays
    // at three instead of dropping to two.
    const TextSpan withEmptySpan = t.intro.termsAndPolicyCaution([](const QString&) { return TextSpan{}; });
    EXPECT_EQ(withEmptySpan.children.size(), 3u);
    // std::get throws if the key holds another kind of text, which ends this test as a failure.
    const auto introByKey = std::get<RichText>(t[u"intro.termsAndPolicyCaution"]);
    EXPECT_EQ(childTexts(introByKey({{u"tap"_s, marking(u"tap"_s)}})), childTexts(intro));

    // Both builders write their names into this one list, so it must outlive the call that uses
    // them.
    QStringList calls;
    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    // Five children are expected: plain text, the first link, the joining word, the second link,
    // and the closing words with the verb. Persian puts the verb last, so the sentence cannot end
    // at a link.
    EXPECT_EQ(childTexts(warp),
              (QStringList{nj(u"Cloudflare WARP یک ارائه|دهنده رایگان WireGuard VPN است. با فعال کردن این گزینه، "
                              u"شما با "),
                           u"tos:شرایط خدمات"_s, u" و "_s, u"privacy:سیاست حفظ حریم خصوصی"_s,
                           nj(u" Cloudflare WARP موافقت می|کنید.")}));
    // Proves that each builder ran exactly once, in the order in which the links stand in the
    // sentence.
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));

    // Here a verb also stands between the two links, so the middle piece is longer than the bare
    // "and" of the text before.
    const TextSpan psiphon = t.dialogs.psiphonLicense.description(marking(u"tos"_s), marking(u"privacy"_s));
    EXPECT_EQ(childTexts(psiphon),
              (QStringList{u"با استفاده از Psiphon، شما با "_s, u"tos:شرایط خدمات"_s, u" موافقت کرده و "_s,
                           u"privacy:سیاست حفظ حریم خصوصی"_s,
                           nj(u" را تایید می|کنید. لطفاً پیش از ادامه، آن|ها را با دقت بخوانید.")}));
}

TEST(PersianCatalogue, LinkedTextsReadTheirTargetInPersian) {
    const Translations& t = persian();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // The expected texts are written out in full, labels and examples alike, so a piece taken from
    // another language would show up. The automatic region appears twice: once against the literal
    // word and once against the common text, which makes a change to only one of them fail.
    const std::vector<std::pair<QString, QString>> typed{
        {rule.validUrl(), u"\"URL\" معتبر مانند\nhttps://example.com"_s},
        {rule.validProcessName(), u"\"نام فرآیند\" معتبر مانند\nChrome.exe یا google chrome یا chrome"_s},
        {rule.validProcessPath(),
         u"\"مسیر فرآیند\" معتبر مانند\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validPortRange(), u"\"پورت\" یا \"محدوده پورت\" معتبر مانند\n80 یا 1:65000"_s},
        {rule.validIpCidr(), u"IP CIDR معتبر مانند\n1.1.1.1 یا 192.168.1.0/24"_s},
        {rule.validDomain(), u"\"دامنه\" معتبر مانند\nExample.com یا www.example.com"_s},
        {rule.validDomainSuffix(), u"\"پسوند دامنه\" معتبر مانند\n.com یا .ir"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"خودکار"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), t.common.auto_()},
    };
    for (const auto& [actual, expected] : typed)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(flat(u"dialogs.newVersion.msg"),
              nj(u"نسخه جدیدی از Zel VPN در دسترس است. آیا مایل به به|روزرسانی هستید؟"));
    // The keyed lookup must give the same composed text as the typed member, with its label and
    // line break.
    EXPECT_EQ(flat(u"pages.settings.routing.routeRule.rule.validDomainSuffix"), rule.validDomainSuffix());
}

TEST(PersianCatalogue, MapsKeepTheirEntriesInOrder) {
    // Designated initialisers have to follow the order in which the members are declared, so these
    // four cannot be rearranged freely.
    const test::RouteRuleMaps maps{
        .tileTitle =
            {
                {u"name"_s, u"نام"_s},
                {u"outbound"_s, u"خروجی در صورت تطابق"_s},
                {u"rule_set"_s, u"URL مجموعه قوانین"_s},
                {u"package_name"_s, nj(u"نام|های بسته")},
                {u"process_name"_s, nj(u"نام|های فرآیند")},
                {u"process_path"_s, u"مسیرهای فرآیند"_s},
                {u"network"_s, nj(u"شبکه|ها")},
                {u"port_range"_s, nj(u"پورت|های مقصد")},
                {u"source_port_range"_s, nj(u"پورت|های مبدأ")},
                {u"protocol"_s, u"پروتکل"_s},
                {u"ip_cidr"_s, u"IP CIDR مقصد"_s},
                {u"source_ip_cidr"_s, u"IP CIDR مبدأ"_s},
                {u"domain"_s, u"دامنه"_s},
                {u"domain_suffixe"_s, u"پسوند دامنه"_s},
                {u"domain_keyword"_s, u"کلمه کلیدی دامنه"_s},
                {u"domain_regex"_s, u"عبارت منظم دامنه"_s},
            },
        .outbound = {{u"proxy"_s, u"پروکسی"_s},
                     {u"direct"_s, u"مستقیم"_s},
                     {u"direct_with_fragment"_s, u"مستقیم با فرگمنت"_s},
                     {u"block"_s, u"مسدود"_s}},
        .network = test::networkEntries(u"همه"_s),
        .protocol = test::protocolEntries(u"همه"_s),
    };
    test::expectRouteRuleMaps(persian(), maps);
    // The entry is spelled domain_suffixe, and the shorter spelling must stay absent from the map.
    // Renaming the entry therefore means changing the expected map, this line and the lookup test
    // below together.
    EXPECT_FALSE(persian().pages.settings.routing.routeRule.rule.tileTitle().contains(u"domain_suffix"_s));
}

TEST(PersianCatalogue, LookupAnswersKeysAndMapEntriesOnly) {
    const Translations& t = persian();
    // An entry of a map is addressed by the path of the map, a dot and the key of the entry. In
    // the first row nothing follows the last dot, and the answer is the word for "all".
    const std::vector<test::LookupCase> cases{
        {u"pages.settings.routing.routeRule.rule.protocol.", u"همه"_s},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"پسوند دامنه"_s},
        {u"dialogs.unknownDomainsWarning.title", u"هشدار لینک خارجی"_s},
    };
    for (const test::LookupCase& c : cases)
        test::expectLookup(t, c);
    test::expectNothingForPathsOfNoKey(t);
    // A count text comes back as something to call with a number, not as a finished string, hence
    // the std::get before the call.
    EXPECT_EQ(std::get<PluralText>(t[u"common.interval.hour"])(5), u"5 ساعت"_s);
}

// Shared words, the two places that write IP and fragment in Persian script, trailing blanks and line breaks.
TEST(PersianCatalogue, FixedTextsHoldTheirExactForm) {
    // Some rows repeat a word under several keys, so that texts meant to match are held to the
    // same form. The two version labels end in a blank that belongs to the expectation, so
    // trimming them fails. The process path examples are the part that follows the first line of
    // the longer text in the linked test above.
    const std::vector<std::pair<const char16_t*, QString>> cases{
        {u"common.kContinue", u"ادامه"_s},
        {u"common.resume", u"ادامه"_s},
        {u"common.quit", u"خروج"_s},
        {u"common.exit", u"خروج"_s},
        {u"connection.connect", u"اتصال"_s},
        {u"components.stats.connection", u"اتصال"_s},
        {u"pages.profileDetails.lastUpdate", nj(u"آخرین به|روزرسانی")},
        {u"dialogs.sortProfiles.sort.lastUpdate", nj(u"آخرین به|روزرسانی")},
        {u"common.all", u"همه"_s},
        {u"pages.settings.routing.generalOptions.perAppProxy.modes.all", u"همه"_s},
        {u"pages.settings.routing.routeRule.rule.network.all", u"همه"_s},
        {u"common.auto", u"خودکار"_s},
        {u"pages.settings.dns.domainStrategy.auto", u"خودکار"_s},
        {u"pages.about.termsAndConditions", u"شرایط و ضوابط"_s},
        {u"pages.settings.chain.finalIp", nj(u"آی|پی نهایی")},
        {u"pages.settings.chain.warp.cleanIp", nj(u"آی|پی تمیز")},
        {u"dialogs.newVersion.currentVersion", u"نسخه فعلی: "_s},
        {u"dialogs.newVersion.newVersion", u"نسخه جدید: "_s},
        {u"dialogs.confirmation.perAppProxy.shareOnGithub.msg",
         nj(u"با اشتراک|گذاری برنامه|های انتخاب|شده، به تکمیل فهرست «انتخاب خودکار» کمک می|کنید")},
        {u"pages.settings.routing.routeRule.rule.validProcessPathEx",
         u"C:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {u"pages.settings.routing.generalOptions.regions.ir", u"ایران (ir)"_s},
        {u"pages.settings.chain.psiphon.regions.de", u"آلمان (de)"_s},
        {u"pages.settings.chain.psiphon.regions.kIn", u"هند (in)"_s},
        {u"common.appTitle", u"Zel VPN"_s},
    };
    test::expectTexts(persian(), cases);

    // The number is the count of line breaks in the text: 2 stands for one blank line between two
    // paragraphs, 1 for a simple break.
    const std::vector<std::pair<QString, int>> breaks{
        {u"pages.settings.routing.routeRule.empty"_s, 2},
        {u"dialogs.noActiveProfile.msg"_s, 2},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message"_s, 1},
    };
    for (const auto& [key, count] : breaks) {
        const QString text = flat(key);
        EXPECT_EQ(text.count(u'\n'), count) << key.toStdString();
        // Ties the count to the position: two breaks must be adjacent. A text like "a\nb\nc" also
        // has two, but fails here, since it contains no empty line.
        EXPECT_EQ(text.contains(u"\n\n"_s), count == 2) << key.toStdString();
        EXPECT_FALSE(text.startsWith(u'\n') || text.endsWith(u'\n')) << key.toStdString();
    }
    EXPECT_TRUE(flat(u"pages.settings.routing.routeRule.empty").contains(u" + "_s));
}

// 32 keys in all: the texts that every language shares with English and these.
TEST(PersianCatalogue, KeepsTheEnglishTextExactlyWhereItsLanguageDoes) {
    // Only the keys that Persian adds are listed here. Translating one of them, or leaving a
    // further text in English, calls for a change to this list.
    test::expectEnglishTextsExactly(persian(),
                                    {
                                        u"common.url"_s,
                                        u"common.fragment"_s,
                                        u"pages.settings.routing.generalOptions.balancerStrategy.roundRobin"_s,
                                        u"pages.settings.routing.generalOptions.balancerStrategy.consistentHash"_s,
                                        u"pages.settings.routing.generalOptions.balancerStrategy.stickySession"_s,
                                        u"dialogs.proxyInfo.ip"_s,
                                        u"dialogs.proxyInfo.asn"_s,
                                    });
}

// Persian yeh and keheh only, Persian punctuation, ASCII digits, no directional controls.
TEST(PersianCatalogue, WritesPersianLettersDigitsAndPunctuation) {
    // These are the Arabic yeh, kaf, teh marbuta and alef maksura. Persian writes yeh as U+06CC
    // and keheh as U+06A9, which look almost the same in many fonts, so a wrong letter is easily
    // missed by eye.
    const QRegularExpression arabicForms(u"[\u064A\u0643\u0629\u0649]"_s);
    // Persian has its own comma, semicolon and question mark. The full stop and the colon are
    // shared with Latin text and so are not listed.
    const QRegularExpression asciiPunctuation(u"[,;?]"_s);
    // Covers both the Arabic-Indic and the extended Persian digits. Examples such as "80" or
    // "1:65000" pass because they are in ASCII.
    const QRegularExpression otherDigits(u"[\u0660-\u0669\u06F0-\u06F9]"_s);
    // Marks, embeddings, overrides and isolates are all refused. The zero-width non-joiner U+200C
    // lies just before the two marks at U+200E and U+200F and is left out on purpose of the set,
    // since correct spelling needs it.
    const QRegularExpression bidiControls(u"[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]"_s);
    for (const auto& [key, own] : ownTexts()) {
        EXPECT_FALSE(own.contains(arabicForms)) << key.toStdString();
        EXPECT_FALSE(own.contains(asciiPunctuation)) << key.toStdString();
        EXPECT_FALSE(own.contains(otherDigits)) << key.toStdString();
        EXPECT_FALSE(own.contains(bidiControls)) << key.toStdString();
    }
}

// The non-joiner stands inside a word after a letter that would join: after the verb prefixes, before the plural
// suffixes and the endings written apart, and inside the compounds; never beside a blank, never doubled.
TEST(PersianCatalogue, WritesZeroWidthNonJoinersWhereWordsPartWithoutABlank) {
    // The gap between the two ranges leaves out the combining marks and the Arabic-Indic digits. A
    // mark such as the tanwin in "لطفاً" therefore ends a word for the patterns below.
    const QString letters = u"\u0621-\u064A\u066E-\u06D3"_s;
    // Letters that never connect to the one after them. A non-joiner behind one of these changes
    // nothing on screen, so it counts as misplaced.
    const QString nonJoining = u"\u0621\u0622\u0623\u0624\u0625\u0627\u062F\u0630\u0631\u0632\u0648\u0698"_s;
    // Three ways to be wrong: no letter before the non-joiner, no letter after it, or a letter
    // before it that would not join anyway. A doubled non-joiner is caught by the first two,
    // because the neighbour is then not a letter.
    const QRegularExpression misplaced(u"(?<![%1])\u200C|\u200C(?![%1])|[%2]\u200C"_s.arg(letters, nonJoining));
    // The non-joiner is part of a word here, so "می|کنید" is one token. Written with a blank it
    // becomes two, and the lone "می" is then found in the detached list.
    const QRegularExpression word(u"[%1\u200C]+"_s.arg(letters));
    const QStringList detached{u"می"_s, u"نمی"_s, u"ها"_s, u"های"_s, u"هایی"_s};
    const QStringList prefixes{u"نمی"_s, u"می"_s};
    // Words that merely begin with the letters of the verb prefix. Any token that starts with one
    // is excused, so forms with endings pass too.
    const QStringList nounsWithPrefixLetters{u"میزبان"_s, u"میلی"_s};
    const QStringList suffixes{u"هایی"_s,  u"های"_s,   u"ها"_s,    u"شده"_s,    u"سازی"_s, u"گذاری"_s,
                               u"دهنده"_s, u"کننده"_s, u"مانده"_s, u"اندازی"_s, u"نامه"_s};
    // Compared with the whole token, unlike the nouns above. "نهایی" needs this: it ends in the
    // letters of a plural ending, but the letter before them is a joining one, so the suffix check
    // would refuse it.
    const QStringList wordsEndingLikeSuffixes{u"برنامه"_s, u"نشده"_s, u"نهایی"_s, u"تنها"_s};
    // Each entry is the correct spelling, from which the two wrong ones are derived: without the
    // non-joiner and with a blank in its place. A new compound needs only its correct form here.
    const QStringList compounds{
        nj(u"به|روز"),       nj(u"کلیپ|بورد"),   nj(u"پیش|فرض"),     nj(u"میلی|ثانیه"), nj(u"آی|پی"),
        nj(u"وب|سایت"),      nj(u"صرف|نظر"),     nj(u"ارائه|دهنده"), nj(u"رضایت|نامه"), nj(u"باقی|مانده"),
        nj(u"راه|اندازی"),   nj(u"لحظه|ای"),     nj(u"کرده|اید"),    nj(u"انتخاب|شده"), nj(u"فعال|سازی"),
        nj(u"اشتراک|گذاری"), nj(u"نام|های"),     nj(u"برنامه|ها"),   nj(u"می|کنید"),    nj(u"نمی|تواند"),
        nj(u"جمع|آوری"),     nj(u"اشکال|زدایی"), nj(u"سخت|گیرانه"),  nj(u"توافق|نامه"), nj(u"تعریف|شده")};
    const QString zwnj(QChar(0x200C));

    for (const auto& [key, own] : ownTexts()) {
        const std::string where = key.toStdString();
        EXPECT_FALSE(own.contains(misplaced)) << where;
        for (const QString& compound : compounds) {
            // This is a substring search, so the joined form is also found inside a longer word.
            // The compound is copied first because remove() changes the string it is called on.
            EXPECT_FALSE(own.contains(QString(compound).remove(zwnj))) << where << " joins " << compound.toStdString();
            EXPECT_FALSE(own.contains(QString(compound).replace(zwnj, u" "_s)))
                << where << " splits " << compound.toStdString();
        }
        for (auto match = word.globalMatch(own); match.hasNext();) {
            const QString token = match.next().captured();
            EXPECT_FALSE(detached.contains(token)) << where << ": " << token.toStdString();
            for (const QString& prefix : prefixes) {
                // The size test leaves out the bare prefix, which the detached list has already
                // handled, and guarantees that a character follows for at() to read.
                if (token.startsWith(prefix) && token.size() > prefix.size()) {
                    const bool noun = std::ranges::any_of(nounsWithPrefixLetters,
                                                          [&](const QString& n) { return token.startsWith(n); });
                    // For "نمی|تواند" the prefix has three letters, so index 3 must hold the
                    // non-joiner. For "میزبان" index 2 holds an ordinary letter, and only the noun
                    // exception lets it pass.
                    EXPECT_TRUE(noun || token.at(prefix.size()) == QChar(0x200C))
                        << where << ": " << token.toStdString();
                    break;
                }
            }
            // Placed after the prefix check, so an excused word skips only the suffix check.
            if (wordsEndingLikeSuffixes.contains(token))
                continue;
            for (const QString& suffix : suffixes) {
                if (token.endsWith(suffix) && token.size() > suffix.size()) {
                    // Takes the character just before the suffix. "برنامه|ها" has nine characters
                    // and the suffix two, so index 6 is read, which is the non-joiner. The size
                    // test above keeps the index from falling below zero.
                    const QChar before = token.at(token.size() - suffix.size() - 1);
                    // A non-joining letter is accepted as well: in "مسیرهای" the character before
                    // the ending is a reh, where the misplaced pattern forbids a non-joiner. No
                    // suffix in the list is the end of another, so at most one can match and their
                    // order does not matter.
                    EXPECT_TRUE(before == QChar(0x200C) || nonJoining.contains(before))
                        << where << ": " << token.toStdString();
                    break;
                }
            }
        }
    }
}

TEST(PersianCatalogue, RegionLabelsEndWithTheirCode) {
    // The group captures the two-letter code, "ir" for "ایران (ir)". The anchors at both ends
    // refuse anything after the closing bracket and any Latin letter in the name.
    test::expectCountryEntries(persian(), QRegularExpression(u"^[\u0621-\u06D3\u200C ]+ \\(([a-z]{2})\\)$"_s));
    // This label carries no code, so it could not match the pattern and is compared on its own.
    EXPECT_EQ(flat(u"pages.settings.routing.generalOptions.regions.other"), u"سایر"_s);
}

// The Latin terms stay in Latin script wherever the English text names them. IP is written in Persian script in the
// two chain settings, fragment in the outbound map, and the chain mode's own name, which may not equal the English
// one, in Persian script.
TEST(PersianCatalogue, KeepsTheLatinTermsInLatinScript) {
    // Both texts are pasted into a regular expression, so a special character in them acts as one.
    // ignoreCase applies to the English side only. The set holds the keys in which the Latin form
    // must not appear in Persian.
    struct Term {
        QString english;
        QString persian;
        bool ignoreCase = false;
        QSet<QString> writtenInPersian;
    };
    // With case ignored in English, "fragment" and "Fragment" both count there, yet the Persian
    // text must use the capitalised form. The bar in "TUN|Tun" is an alternative between two
    // spellings, not a non-joiner mark as in nj().
    const std::vector<Term> terms{
        {u"URL"_s, u"URL"_s, false, {}},
        {u"VPN"_s, u"VPN"_s, false, {}},
        {u"DNS"_s, u"DNS"_s, false, {}},
        {u"IP"_s, u"IP"_s, false, {u"pages.settings.chain.finalIp"_s, u"pages.settings.chain.warp.cleanIp"_s}},
        {u"IPv4"_s, u"IPv4"_s, false, {}},
        {u"IPv6"_s, u"IPv6"_s, false, {}},
        {u"QR"_s, u"QR"_s, false, {}},
        {u"JSON"_s, u"JSON"_s, false, {}},
        {u"TLS"_s, u"TLS"_s, false, {}},
        {u"LAN"_s, u"LAN"_s, false, {}},
        {u"WARP"_s, u"WARP"_s, true, {}},
        {u"Psiphon"_s, u"Psiphon"_s, false, {u"common.psiphon"_s}},
        {u"Conduit"_s, u"Conduit"_s, false, {}},
        {u"xray-core"_s, u"xray-core"_s, false, {}},
        {u"Clash API"_s, u"Clash API"_s, false, {}},
        {u"Balancer"_s, u"Balancer"_s, true, {}},
        {u"WireGuard"_s, u"WireGuard"_s, false, {}},
        {u"fragment"_s,
         u"Fragment"_s,
         true,
         {u"pages.settings.routing.routeRule.rule.outbound.direct_with_fragment"_s}},
        {u"padding"_s, u"padding"_s, true, {}},
        {u"mixed SNI case"_s, u"mixed SNI case"_s, true, {}},
        {u"tun"_s, u"TUN|Tun"_s, true, {}},
    };
    const auto bounded = [](const QString& pattern, bool ignoreCase) {
        // The term must stand free of Latin letters, digits and hyphens, so "IP" is not found
        // inside "IPv4". The inner group keeps both boundaries valid for every alternative of a
        // pattern such as "TUN|Tun"; without it each boundary would bind to one side only.
        return QRegularExpression(u"(?<![A-Za-z0-9-])(?:"_s + pattern + u")(?![A-Za-z0-9-])"_s,
                                  ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                             : QRegularExpression::NoPatternOption);
    };
    for (const Term& term : terms) {
        const QRegularExpression inEnglish = bounded(term.english, term.ignoreCase);
        const QRegularExpression inPersian = bounded(term.persian, false);
        for (const TextKeyInfo& info : textKeyTable()) {
            const QString key = info.key.toString();
            const QString englishText = test::ownPieces(AppLocale::en, info).join(u'\n');
            const QString persianText = test::ownPieces(AppLocale::fa, info).join(u'\n');
            // Only keys whose English text names the term are judged, so a Persian text may use a
            // Latin term that the English one lacks.
            if (!englishText.contains(inEnglish))
                continue;
            // The comparison works both ways. An ordinary key must contain the Latin form, and an
            // excepted key must lack it, so an exception that is no longer needed fails instead of
            // lingering.
            EXPECT_EQ(persianText.contains(inPersian), !term.writtenInPersian.contains(key))
                << key.toStdString() << ": " << term.english.toStdString();
        }
    }
    // The loop above sees only where the Latin form is absent. These lists collect where the
    // Persian-script forms actually occur, so one that slips into any other key is found too.
    QStringList persianIp;
    QStringList persianFragment;
    for (const auto& [key, own] : ownTexts()) {
        if (own.contains(nj(u"آی|پی")))
            persianIp << key;
        if (own.contains(u"فرگمنت"_s))
            persianFragment << key;
    }
    // The keys are compared in the order of the key table, so the final address must come before
    // the clean one there.
    EXPECT_EQ(persianIp, (QStringList{u"pages.settings.chain.finalIp"_s, u"pages.settings.chain.warp.cleanIp"_s}));
    EXPECT_EQ(persianFragment, QStringList{u"pages.settings.routing.routeRule.rule.outbound.direct_with_fragment"_s});
}
