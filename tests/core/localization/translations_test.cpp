/*
 * Checks the English catalogue from two sides: the typed members of a Translations root, such as
 * t.common.interval.day(1), and the flat lookup, which takes a dotted key and answers with a
 * variant. Most tests read one root that english() builds at first use, and they leave it
 * unchanged, so their order does not matter. Static assertions fix which members exist, and counts
 * over textKeyTable() fix the shape of the key set. Expected wordings are spelt out, so a change
 * to one of these English texts has to be made here too. The last test builds its own root because
 * it has to release it.
 */
#include "core/localization/catalogue_store.h"
#include "core/localization/translations.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace zelno;
using namespace Qt::StringLiterals;

namespace {

// The function-local static is built at the first call and stays alive after it, so a test may
// keep references into the root, as the map test does with its rule node.
const Translations& english() {
    static const Translations translations;
    return translations;
}

// A builder that marks the span it makes, so tests see where the screen's spans went.
SpanBuilder marking(const QString& mark) {
    // The mark is captured by value, so the builder does not depend on the argument's lifetime.
    // With the mark "tap", the word "Terms" becomes "tap:Terms", with a tap handler that does
    // nothing but counts as set.
    return [mark](const QString& text) { return TextSpan{mark + u':' + text, [] {}, {}}; };
}

QStringList childTexts(const TextSpan& span) {
    QStringList texts;
    for (const TextSpan& child : span.children)
        texts << child.text;
    return texts;
}

// Keys that no screen reads have no typed member, and a misspelt member does not compile.
template <typename T>
concept HasContinue = requires(const T& node) {
    // A requires-expression asks whether the call would compile and does not run it. Because it
    // depends on T, an absent member makes the concept false instead of stopping the build.
    node.kContinue();
};
template <typename T>
concept HasNewVersion = requires(const T& node) {
    node.newVersion;
};
template <typename T>
concept HasRemainingDurationNew = requires(const T& node) {
    node.remainingDurationNew(1);
};
template <typename T>
concept HasRemainingDuration = requires(const T& node) {
    node.remainingDuration(1);
};
template <typename T>
concept HasMisspeltTitle = requires(const T& node) {
    node.appTitel();
};
// Having no typed member does not mean having no text: the flat key "common.kContinue" still gives
// "Continue" in the lookup cases below. Adding such a member stops the build here.
static_assert(!HasContinue<TranslationsCommon>);
static_assert(!HasNewVersion<TranslationsDialogs>);
static_assert(!HasRemainingDurationNew<TranslationsComponentsSubscriptionInfo>);
// The positive case backs the negative ones. Its concept has the same form, so a false result
// beside it comes from the missing member and not from a test that can match nothing.
static_assert(HasRemainingDuration<TranslationsComponentsSubscriptionInfo>);
static_assert(!HasMisspeltTitle<TranslationsCommon>);

} // namespace

TEST(EnglishCatalogue, HoldsEveryKeyWithTheCountsPerKindAndSection) {
    QMap<TextKind, int> kinds;
    QMap<QString, int> sections;
    int settings = 0;
    int routing = 0;
    for (const TextKeyInfo& info : textKeyTable()) {
        ++kinds[info.kind];
        ++sections[info.key.toString().section(u'.', 0, 0)];
        // The comparison adds 0 or 1. The dot that ends the prefix keeps out keys that merely
        // start with the same letters. A routing key adds to both counters, so the 115 routing
        // keys are part of the 254.
        settings += info.key.startsWith(u"pages.settings.");
        routing += info.key.startsWith(u"pages.settings.routing.");
        // An unknown key is answered with monostate, so a key that the table lists but the lookup
        // does not know is reported here by name.
        EXPECT_FALSE(std::holds_alternative<std::monostate>(english()[info.key])) << info.key.toString().toStdString();
    }
    EXPECT_EQ(textKeyTable().size(), 549u);
    // The kinds add up to the total: 466 + 31 + 7 + 3 + 12 + 30 = 549. The 30 map entries are 16
    // tile titles, 7 protocols, 4 outbounds and 3 networks.
    EXPECT_EQ(kinds, (QMap<TextKind, int>{{TextKind::text, 466},
                                          {TextKind::parameterised, 31},
                                          {TextKind::plural, 7},
                                          {TextKind::rich, 3},
                                          {TextKind::linked, 12},
                                          {TextKind::mapEntry, 30}}));
    // These add up to 549 as well, so a new key changes the total, one kind and one section.
    // Comparing whole maps makes an unexpected section fail too.
    EXPECT_EQ(sections, (QMap<QString, int>{{u"common"_s, 73},
                                            {u"intro"_s, 3},
                                            {u"pages"_s, 333},
                                            {u"components"_s, 22},
                                            {u"dialogs"_s, 56},
                                            {u"connection"_s, 8},
                                            {u"errors"_s, 47},
                                            {u"jsonEditor"_s, 2},
                                            {u"notices"_s, 5}}));
    EXPECT_EQ(settings, 254);
    EXPECT_EQ(routing, 115);
    const auto catalogue = CatalogueStore::shared().english();
    EXPECT_EQ(catalogue->entryCount(), 549);
    EXPECT_TRUE(catalogue->issues().isEmpty()) << catalogue->issues().join(u'\n').toStdString();
}

// A case without a text stands for a key that must not be answered, which is different from a key
// whose answer is an empty text.
struct FlatCase {
    const char16_t* key;
    std::optional<QString> text;

    // googletest finds this friend through argument-dependent lookup and prints the key of a
    // failing case. Without it the report would show the bytes of the struct.
    friend void PrintTo(const FlatCase& c, std::ostream* os) {
        *os << '"' << QString::fromUtf16(c.key).toStdString() << '"';
    }
};

class FlatLookup : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatLookup, AnswersKeysOnly) {
    const FlatCase& c = GetParam();
    const FlatValue value = english()[QStringView(c.key)];
    // The two ways in refuse a key differently: operator[] gives monostate and text() gives a null
    // string.
    if (!c.text) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(value));
        EXPECT_TRUE(english().text(QString::fromUtf16(c.key)).isNull());
        return;
    }
    // This has to be an ASSERT, because std::get throws when the variant holds another
    // alternative.
    ASSERT_TRUE(std::holds_alternative<QString>(value));
    EXPECT_EQ(std::get<QString>(value), *c.text);
    // QString treats null and empty as equal, so the comparison above cannot tell an empty text
    // from the null that stands for an unknown key. This line can.
    EXPECT_FALSE(std::get<QString>(value).isNull());
    EXPECT_EQ(english().text(QString::fromUtf16(c.key)), *c.text);
}

// Many cases are near misses. "domain_suffixe" is the stored spelling, and "domain_suffix" gets no
// answer. A map's own path, a section such as "pages.settings" and a key with a dot too many after
// "appTitle" get none either. The flat key ends in "auto" where the typed member is auto_().
INSTANTIATE_TEST_SUITE_P(
    EnglishCatalogue, FlatLookup,
    ::testing::Values(
        FlatCase{u"pages.settings.routing.routeRule.rule.protocol.", u"All"_s},
        FlatCase{u"pages.settings.routing.routeRule.rule.protocol.tls", u"TLS"_s},
        FlatCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Domain suffix"_s},
        FlatCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", std::nullopt},
        FlatCase{u"pages.settings.routing.routeRule.rule.tileTitle", std::nullopt},
        FlatCase{u"pages.settings.routing.routeRule.rule.protocol", std::nullopt},
        FlatCase{u"common.msg", std::nullopt}, FlatCase{u"pages.settings", std::nullopt},
        FlatCase{u"common", std::nullopt}, FlatCase{u"", std::nullopt}, FlatCase{u"common.appTitle.", std::nullopt},
        FlatCase{u"pages.settings.chain.psiphon.regions.kIn", u"India (in)"_s},
        FlatCase{u"pages.settings.chain.psiphon.regions.in", std::nullopt},
        FlatCase{u"pages.settings.chain.psiphon.regions.auto", u"Auto"_s}, FlatCase{u"common.kContinue", u"Continue"_s},
        FlatCase{u"common.msg.permission.denied", u"Permission denied"_s},
        FlatCase{u"dialogs.newVersion.title", u"Update available"_s},
        FlatCase{u"dialogs.newVersion.msg", u"A new version of Zel VPN is available. Would you like to update now?"_s},
        FlatCase{u"pages.settings.routing.routeRule.rule.notAvailabeInThisPlatform",
                 u"Not available in this platform"_s},
        FlatCase{u"dialogs.noActiveProfile.helpBtn.url", u""_s},
        FlatCase{u"pages.settings.routing.predefinedRules.ads.description", u""_s}));

TEST(EnglishCatalogue, TypedMembersGiveTheTextsExactly) {
    const Translations& t = english();
    // The members delete_ and auto_ end in an underscore because the bare words are C++ keywords.
    // Plurals are resolved while the list is built: hour(1) gives "1 hour" and hour(24) gives "24
    // hours".
    const std::vector<std::pair<QString, QString>> cases{
        {t.common.appTitle(), u"Zel VPN"_s},
        {t.common.delete_(), u"Delete"_s},
        {t.common.auto_(), u"Auto"_s},
        {t.common.interval.day(0), u""_s},
        {t.common.interval.day(1), u"1 day"_s},
        {t.common.interval.day(2), u"2 days"_s},
        {t.common.interval.hour(1), u"1 hour"_s},
        {t.common.interval.hour(24), u"24 hours"_s},
        {t.pages.proxies.delay.result(120), u"Delay: 120ms"_s},
        {t.pages.profiles.msg.update.successNamed(u"Work"_s), u"\"Work\" updated successfully"_s},
        {t.pages.profiles.msg.update.failureNamed(u"Work"_s), u"Failed to update \"Work\""_s},
        {t.pages.profiles.activeProfileName(u"Work"_s), u"Active profile name: \"Work\"."_s},
        {t.pages.profiles.nonActiveProfileName(u"Work"_s), u"Select \"Work\" as active profile"_s},
        {t.pages.profiles.freeSubNotFoundForRegion(u"ir"_s), u"No free subscription was found for \"ir\" region."_s},
        {t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         u"Auto selection not found, region \"cn\""_s},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Ads"_s),
         u"Are you sure you want to delete the \"Ads\" rule?"_s},
        {t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
         u"An external link from \"example.com\" is requesting to add a new profile. Do you want to import it?"_s},
        {t.components.subscriptionInfo.remainingTrafficSemanticLabel(u"1.5GiB"_s, u"10GiB"_s),
         u"1.5GiB of 10GiB traffic consumed"_s},
        {t.components.subscriptionInfo.remainingDuration(12), u"12 days remaining"_s},
        {t.components.subscriptionInfo.remainingDuration(u"∞"_s), u"∞ days remaining"_s},
        {t.pages.settings.routing.routeRule.rule.validDomainSuffix(), u"Valid \"Domain Suffix\" like\n.com or .ir"_s},
        {t.pages.settings.routing.routeRule.rule.validProcessPath(),
         u"Valid \"Process Path\" like\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"Auto"_s},
        {t.pages.settings.tlsTricks.packets1_5(), u"1-5"_s},
        {t.pages.settings.routing.routeRule.empty(),
         u"No rules added yet\n\nTap the + button to create a new rule or choose from predefined rules"_s},
        {t.dialogs.noActiveProfile.msg(),
         u"Let's get started by adding a connection profile that includes your VPN connection details.\n\n"
         u"Don’t have a VPN server yet? No worries—just follow the tutorial below to set one up quickly and for free."_s},
        {t.dialogs.confirmation.importRouteRuleByDeepLinkWarning.message(),
         u"Importing route rules from untrusted sources can be a security risk\nOnly proceed if you trust this link"_s},
        {t.pages.settings.routing.generalOptions.regions.tr(), u"Türkiye (tr)"_s},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(EnglishCatalogue, RichTextsHandTheirWordsToTheBuildersInOrder) {
    const Translations& t = english();
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s));
    EXPECT_TRUE(intro.text.isEmpty());
    EXPECT_EQ(childTexts(intro), (QStringList{u"By continuing you agree to "_s, u"tap:Terms and conditions"_s}));
    // The plain words carry no handler. The one on the second span is the builder's, which shows
    // that its span is taken over whole and not just its text.
    EXPECT_FALSE(intro.children[0].onTap);
    EXPECT_TRUE(intro.children[1].onTap);

    // Two different marks expose swapped builders: the list would then contain "privacy:Terms of
    // service".
    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s), marking(u"privacy"_s));
    EXPECT_EQ(childTexts(warp),
              (QStringList{u"Cloudflare WARP is a free WireGuard VPN provider. By enabling this "
                           u"option you are agreeing to the Cloudflare WARP's "_s,
                           u"tos:Terms of service"_s, u" and "_s, u"privacy:Privacy policy"_s, u"."_s}));
    // plainText() joins the pieces, marks included, so one comparison covers words, order and
    // spaces.
    const TextSpan psiphon = t.dialogs.psiphonLicense.description(marking(u"tos"_s), marking(u"privacy"_s));
    EXPECT_EQ(psiphon.plainText(), u"By using Psiphon, you agree to the tos:Terms of Service and acknowledge the "
                                   u"privacy:Privacy Policy. Please read them carefully before proceeding."_s);
}

TEST(EnglishCatalogue, MapsAreNewOrderedMapsAtEveryRead) {
    const auto& rule = english().pages.settings.routing.routeRule.rule;
    TextMap first = rule.tileTitle();
    const TextMap second = rule.tileTitle();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 16);
    // The keys keep the catalogue's order. Sorted, they would begin with "domain" instead of
    // "name". Index 13 is the fourteenth of the 16 titles.
    EXPECT_EQ(first.keys().front(), u"name"_s);
    EXPECT_EQ(first.keys()[13], u"domain_suffixe"_s);
    EXPECT_EQ(first.value(u"domain_suffixe"_s), u"Domain suffix"_s);
    EXPECT_FALSE(first.contains(u"domain_suffix"_s));

    // This changes the test's own copy. The member is then read again and must still equal the
    // untouched second, so a map shared between reads would fail here.
    first.insert(u"name"_s, u"changed"_s);
    EXPECT_EQ(rule.tileTitle(), second);

    const TextMap protocol = rule.protocol();
    EXPECT_EQ(protocol.keys(),
              (QStringList{u""_s, u"tls"_s, u"http"_s, u"quic"_s, u"stun"_s, u"dns"_s, u"bittorrent"_s}));
    EXPECT_EQ(protocol.value(u""_s), u"All"_s);
    EXPECT_EQ(rule.outbound().keys(), (QStringList{u"proxy"_s, u"direct"_s, u"direct_with_fragment"_s, u"block"_s}));
    EXPECT_EQ(rule.network().keys(), (QStringList{u"all"_s, u"tcp"_s, u"udp"_s}));
}

TEST(EnglishCatalogue, NodesAreCreatedOncePerRoot) {
    const Translations& t = english();
    EXPECT_EQ(&t.common, &t.common);
    EXPECT_EQ(&t.pages.settings, &t.pages.settings);
}

TEST(EnglishCatalogue, FlatOperationsGiveWhatTheTypedMembersGive) {
    const Translations& t = english();
    // std::get also checks the kind: it throws if the key does not hold a plural.
    const auto day = std::get<PluralText>(t[u"common.interval.day"]);
    for (qint64 n : {0, 1, 2, 31})
        EXPECT_EQ(day(n), t.common.interval.day(n));

    // The flat operation takes its arguments by name, the typed member by position, with consumed
    // before total. A mix-up would read "2GiB of 1GiB".
    const auto label = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingTrafficSemanticLabel"]);
    EXPECT_EQ(label({{u"consumed"_s, u"1GiB"_s}, {u"total"_s, u"2GiB"_s}}),
              t.components.subscriptionInfo.remainingTrafficSemanticLabel(u"1GiB"_s, u"2GiB"_s));
    const auto lookupOnly =
        std::get<ParameterisedText>(t[u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"]);
    EXPECT_EQ(lookupOnly({{u"region"_s, u"ir"_s}}),
              u"The auto selection feature for per-app proxy was disabled due to the region change to \"ir\""_s);
    // The static assertions at the top show that this key has no typed member to compare with, so
    // the expected text is a literal.
    const auto durationNew = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingDurationNew"]);
    EXPECT_EQ(durationNew({{u"duration"_s, u"30"_s}}), u"30 days"_s);

    const auto rich = std::get<RichText>(t[u"dialogs.warpLicense.description"]);
    EXPECT_EQ(rich({{u"tos"_s, marking(u"tos"_s)}, {u"privacy"_s, marking(u"privacy"_s)}}).plainText(),
              t.dialogs.warpLicense.description(marking(u"tos"_s), marking(u"privacy"_s)).plainText());
}

TEST(EnglishCatalogue, LookupByKeyFillsNamedParameters) {
    const Translations& t = english();
    const TextLookup& lookup = t;
    EXPECT_EQ(lookup.text(u"pages.proxies.delay.result"_s, {{u"delay"_s, u"85"_s}}), u"Delay: 85ms"_s);
    // Without an argument the placeholder stays in the text as it is.
    EXPECT_EQ(lookup.text(u"pages.proxies.delay.result"_s), u"Delay: {delay}ms"_s);
    // The count comes in as a string under the name n and still selects the plural form.
    EXPECT_EQ(lookup.text(u"common.interval.hour"_s, {{u"n"_s, u"3"_s}}), u"3 hours"_s);
    // Read without builders, a rich text comes back as its bare words.
    EXPECT_EQ(lookup.text(u"intro.termsAndPolicyCaution"_s), u"By continuing you agree to Terms and conditions"_s);
    EXPECT_EQ(lookup.text(u"errors.unexpected"_s), u"Unexpected error"_s);
    EXPECT_TRUE(lookup.text(u"errors.nothing"_s).isNull());
}

TEST(EnglishCatalogue, OperationsOutliveTheRootThatGaveThem) {
    auto root = CatalogueStore::shared().build(AppLocale::en);
    ASSERT_TRUE(root.has_value());
    const auto result = std::get<ParameterisedText>((**root)[u"pages.proxies.delay.result"]);
    // Releases the root this test holds. The operation taken out before must work from what it
    // holds itself; one that pointed back into a node would dangle once the root is destroyed.
    root->reset();
    EXPECT_EQ(result({{u"delay"_s, u"7"_s}}), u"Delay: 7ms"_s);
}
