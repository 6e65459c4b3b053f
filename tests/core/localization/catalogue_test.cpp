/*
 * Checks how a translated JSON catalogue is parsed and then read with English behind it. The tests
 * hand small JSON texts to Catalogue::parse, usually through the parsed and language helpers, and
 * pair the result with the shared store's English catalogue in a Translations object. Texts are
 * read through typed members such as t.common.cancel() and through string paths with text() or
 * operator[], and the two routes must agree. A problem in a single entry does not fail the parse
 * but is listed in issues(), while input that is no JSON object comes back as an error.
 */
#include "core/localization/catalogue_store.h"
#include "core/localization/translations.h"

#include <gtest/gtest.h>

using namespace zelno;
using namespace Qt::StringLiterals;

namespace {

// A failed parse is recorded as a test failure without stopping the caller, which then receives
// null. Entry problems do not count as a failed parse and have to be read from issues().
std::shared_ptr<const Catalogue> parsed(const char* json, const QString& tag = u"fr"_s) {
    auto catalogue = Catalogue::parse(QByteArray(json), tag);
    EXPECT_TRUE(catalogue.has_value());
    return catalogue.value_or(nullptr);
}

Translations language(const char* json, const QString& tag) {
    return Translations(parsed(json, tag), CatalogueStore::shared().english());
}

} // namespace

TEST(LanguageCatalogue, OwnEntriesFirstThenEnglish) {
    // The fixture puts the sources of a text side by side: common.appTitle is absent and must come
    // from English, common.cancel is present but empty, and psiphon.regions.auto holds nothing but
    // a link to common.auto.
    const Translations t(parsed(R"({
        "common": {"auto": "Automatique", "cancel": "", "interval": {"day": {"@plural": {"zero": "", "one": "{n} jour", "other": "{n} jours"}}}},
        "pages": {"about": {"termsAndConditions": "Conditions générales"},
                  "proxies": {"delay": {"result": "Latence : {delay} ms"}},
                  "settings": {"chain": {"psiphon": {"regions": {"auto": "@{common.auto}"}}},
                               "routing": {"routeRule": {"rule": {"protocol": {"@map": {"": "Tous", "tls": "TLS"}}}}}}},
        "dialogs": {"confirmation": {"routeRule": {"delete": {"msg": "Supprimer la règle \"{rulename}\" ?"}}}}
    })"),
                         CatalogueStore::shared().english());

    EXPECT_EQ(t.common.auto_(), u"Automatique"_s);
    EXPECT_EQ(t.common.appTitle(), u"Zel VPN"_s);
    // An empty text is the language's text, not a gap.
    EXPECT_EQ(t.common.cancel(), u""_s);
    EXPECT_EQ(t.text(u"common.cancel"_s), u""_s);
    // QString treats null and empty as equal in comparisons, so the line above would also accept a
    // null string; isNull() tells the two apart.
    EXPECT_FALSE(t.text(u"common.cancel"_s).isNull());
    EXPECT_EQ(t.pages.proxies.delay.result(85), u"Latence : 85 ms"_s);
    EXPECT_EQ(t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s), u"Supprimer la règle \"Ads\" ?"_s);
    // The fixture has no plural form beyond zero, one and other, so 1000000 reads the other form,
    // and the count is written without digit grouping.
    EXPECT_EQ(t.common.interval.day(1000000), u"1000000 jours"_s);

    // Linked texts read through the active language, also where the linking text itself is English.
    EXPECT_EQ(t.pages.settings.chain.psiphon.regions.auto_(), u"Automatique"_s);
    // The lookup returns a variant, and std::get throws unless it holds the named alternative, so
    // this also checks that the path yields a plain QString.
    EXPECT_EQ(std::get<QString>(t[u"pages.settings.chain.psiphon.regions.auto"]), u"Automatique"_s);
    const TextSpan intro = t.intro.termsAndPolicyCaution([](const QString& text) { return TextSpan{text, {}, {}}; });
    EXPECT_EQ(intro.plainText(), u"By continuing you agree to Conditions générales"_s);

    // Map entries fall back one by one, in the English order.
    EXPECT_EQ(t.pages.settings.routing.routeRule.rule.protocol().entries(),
              (QList<TextMap::Entry>{{u""_s, u"Tous"_s},
                                     {u"tls"_s, u"TLS"_s},
                                     {u"http"_s, u"HTTP"_s},
                                     {u"quic"_s, u"QUIC"_s},
                                     {u"stun"_s, u"STUN"_s},
                                     {u"dns"_s, u"DNS"_s},
                                     {u"bittorrent"_s, u"BitTorrent"_s}}));
    // The first map entry has an empty key, so its path is the map's own path followed by a dot
    // with nothing after it.
    EXPECT_EQ(std::get<QString>(t[u"pages.settings.routing.routeRule.rule.protocol."]), u"Tous"_s);
}

TEST(LanguageCatalogue, MissingNodesShowEnglishThroughMembersAndLookup) {
    const Translations t = language(
        R"({"dialogs": {"confirmation": {"profile": {"delete": {"title": "Supprimer le profil"}}}}})", u"fr"_s);
    EXPECT_EQ(t.dialogs.confirmation.profile.delete_.title(), u"Supprimer le profil"_s);
    EXPECT_EQ(t.dialogs.confirmation.addProfileByDeepLinkWarning.title(), u"Add profile?"_s);
    EXPECT_EQ(std::get<QString>(t[u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.title"]),
              u"Import route-rule?"_s);
    EXPECT_EQ(std::get<ParameterisedText>(t[u"dialogs.confirmation.addProfileByDeepLinkWarning.message"])(
                  {{u"host"_s, u"example.com"_s}}),
              u"An external link from \"example.com\" is requesting to add a new profile. Do you want to import it?"_s);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t[u"dialogs.confirmation"]));
}

TEST(LanguageCatalogue, PluralFormsFollowTheLanguageRule) {
    const Translations ar = language(R"({"common": {"interval": {"day": {"@plural": {
        "zero": "", "one": "يوم واحد", "two": "يومان", "few": "{n} أيام", "many": "{n} يومًا", "other": "{n} يوم"}}}}})",
                                     u"ar"_s);
    // The counts sit at the edges of the Arabic rule. After the exact values 0, 1 and 2 it goes by
    // n modulo 100: 3 to 10 take few, 11 to 99 take many, the rest other. So 103 leaves 3 and
    // takes few, while 100 and 102 leave 0 and 2 and take other.
    const std::vector<std::pair<qint64, QString>> arabic{
        {0, u""_s},         {1, u"يوم واحد"_s}, {2, u"يومان"_s},     {3, u"3 أيام"_s},    {10, u"10 أيام"_s},
        {11, u"11 يومًا"_s}, {99, u"99 يومًا"_s}, {100, u"100 يوم"_s}, {102, u"102 يوم"_s}, {103, u"103 أيام"_s}};
    for (const auto& [n, text] : arabic)
        EXPECT_EQ(ar.common.interval.day(n), text) << n;

    const Translations ru = language(R"({"common": {"interval": {"hour": {"@plural": {
        "zero": "", "one": "{n} час", "few": "{n} часа", "many": "{n} часов", "other": "{n} часа"}}}}})",
                                     u"ru"_s);
    // Russian goes by the last digit with the teens set apart: 21 takes one, but 11 takes many
    // although it also ends in 1.
    EXPECT_EQ(ru.common.interval.hour(21), u"21 час"_s);
    EXPECT_EQ(ru.common.interval.hour(3), u"3 часа"_s);
    EXPECT_EQ(ru.common.interval.hour(11), u"11 часов"_s);

    // A language that lacks the forms shows the English ones by the English rule.
    const Translations zh = language("{}", u"zh"_s);
    // Chinese has no separate form for 1, so applying its rule to the English forms would pick
    // other instead of one.
    EXPECT_EQ(zh.common.interval.day(1), u"1 day"_s);
}

TEST(LanguageCatalogue, NumbersStayAsciiDigitsUnderAnyDefaultLocale) {
    // A default-constructed QLocale copies the current default, which the last statement puts
    // back. The checks in between are EXPECT, since a failing ASSERT would return early and leave
    // Persian as the default for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    const Translations fa =
        language(R"({"pages": {"proxies": {"delay": {"result": "تأخیر: {delay} میلی‌ثانیه"}}},
        "common": {"interval": {"day": {"@plural": {"zero": "", "one": "{n} روز", "other": "{n} روز"}}}}})",
                 u"fa"_s);
    EXPECT_EQ(fa.pages.proxies.delay.result(1234567), u"تأخیر: 1234567 میلی‌ثانیه"_s);
    EXPECT_EQ(fa.common.interval.day(1234567), u"1234567 روز"_s);
    EXPECT_EQ(TextArg(-42).text(), u"-42"_s);
    QLocale::setDefault(previous);
}

struct IssueCase {
    const char* json;
    const char16_t* issue;

    // GoogleTest finds this by argument-dependent lookup and prints the JSON as the parameter's
    // value instead of the bytes of the struct.
    friend void PrintTo(const IssueCase& c, std::ostream* os) { *os << c.json; }
};

class CatalogueIssues : public ::testing::TestWithParam<IssueCase> {};

// An entry that does not fit the English key table is left out, so the key shows English.
TEST_P(CatalogueIssues, LeaveTheEntryOutAndSayWhy) {
    const auto catalogue = parsed(GetParam().json);
    // Stops before the dereference below, because parsed returns null after a failed parse.
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->issues(), QStringList{QString::fromUtf16(GetParam().issue)});
    // No fixture holds a second entry, so a count of zero shows that the unfit one was dropped. A
    // plural goes as a whole: with a form named several, its valid other form is lost too.
    EXPECT_EQ(catalogue->entryCount(), 0);
}

// Kinds, parameters and builders are judged against English: {name} turns common.appTitle into a
// parameterised text where English has a plain one. A link must point to a plain text, so
// pages.proxies.delay.result, which takes {delay}, is refused as a target.
INSTANTIATE_TEST_SUITE_P(
    LanguageCatalogue, CatalogueIssues,
    ::testing::Values(
        IssueCase{R"({"common": {"appTitel": "Zel VPN"}})", u"common.appTitel: is no key"},
        IssueCase{R"({"common": {"appTitle": "{name}"}})", u"common.appTitle: is a text, not a parameterised text"},
        IssueCase{R"({"common": {"appTitle": {"x": "y"}}})", u"common.appTitle: is a text, not a node"},
        IssueCase{R"({"common": {"appTitle": 5}})", u"common.appTitle: holds a value of no entry kind"},
        IssueCase{R"({"common": {"appTitle": "Zel {VPN"}})", u"common.appTitle: has an unclosed brace"},
        IssueCase{R"({"common": {"appTitle": "Zel} VPN"}})", u"common.appTitle: has an unpaired closing brace"},
        IssueCase{R"({"common": {"@note": "x"}})", u"common: unknown directive @note"},
        IssueCase{R"({"pages": {"proxies": {"delay": {"result": "Delay: {ms}ms"}}}})",
                  u"pages.proxies.delay.result: takes other parameters than in English"},
        IssueCase{R"({"common": {"interval": {"day": "days"}}})", u"common.interval.day: is a plural text, not a text"},
        IssueCase{R"({"common": {"interval": {"day": {"@plural": {"one": "{n} day"}}}}})",
                  u"common.interval.day: needs an other form"},
        IssueCase{R"({"common": {"interval": {"day": {"@plural": {"several": "", "other": "{n}"}}}}})",
                  u"common.interval.day.several: is no plural category"},
        IssueCase{R"({"common": {"interval": {"day": {"@plural": {"other": "{count} days"}}}}})",
                  u"common.interval.day.other: may hold only {n}"},
        IssueCase{R"({"dialogs": {"newVersion": {"msg": "New @{common.appTitel}"}}})",
                  u"dialogs.newVersion.msg: links common.appTitel, which is no plain text"},
        IssueCase{R"({"dialogs": {"newVersion": {"msg": "New @{pages.proxies.delay.result}"}}})",
                  u"dialogs.newVersion.msg: links pages.proxies.delay.result, which is no plain text"},
        IssueCase{R"({"intro": {"termsAndPolicyCaution": {"@rich": ["Agree to ", {"tip": "terms"}]}}})",
                  u"intro.termsAndPolicyCaution: takes other builders than in English"},
        IssueCase{
            R"({"pages": {"settings": {"routing": {"routeRule": {"rule": {"tileTitle": {"@map": {"domain_suffix": "x"}}}}}}}})",
            u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix: is no key"}));

TEST(LanguageCatalogue, OutOfOrderMapEntriesAreStillUsed) {
    // English orders this map as all, tcp, udp. The fixture puts udp before all, so all is the
    // entry reported, yet both are kept, and tcp is filled in from English.
    const auto catalogue = parsed(
        R"({"pages": {"settings": {"routing": {"routeRule": {"rule": {"network": {"@map": {"udp": "UDP!", "all": "Tout"}}}}}}}})");
    EXPECT_EQ(catalogue->issues(),
              QStringList{u"pages.settings.routing.routeRule.rule.network.all: is out of the English order"_s});
    const Translations t(catalogue, CatalogueStore::shared().english());
    EXPECT_EQ(t.pages.settings.routing.routeRule.rule.network().keys(), (QStringList{u"all"_s, u"tcp"_s, u"udp"_s}));
    EXPECT_EQ(t.pages.settings.routing.routeRule.rule.network().value(u"udp"_s), u"UDP!"_s);
}

TEST(LanguageCatalogue, DoubledBracesAreLiteralBraces) {
    // Doubled braces keep this a plain text. Read as a parameter, {Zel} would not fit the English
    // appTitle, which takes none.
    const Translations t = language(R"({"common": {"appTitle": "{{Zel}} VPN"}})", u"fr"_s);
    EXPECT_EQ(t.common.appTitle(), u"{Zel} VPN"_s);
}

TEST(LanguageCatalogue, AFileThatIsNoJsonObjectFailsToLoad) {
    EXPECT_EQ(Catalogue::parse("{\"common\": ", u"fr"_s).error(), u"not valid JSON"_s);
    EXPECT_EQ(Catalogue::parse("[]", u"fr"_s).error(), u"not a JSON object"_s);
}
