/*
 * Checks the translation catalogues against the English one, running the LanguageFile tests once
 * for each locale in allAppLocales. Some tests take a parsed catalogue from builtCatalogue and ask
 * it for entries by TextId, so they see what a language's own file holds and where it has gaps.
 * Others take a built Translations root and read it through its typed members and through lookup
 * by key, where a gap already shows the English text. The position of a key in textKeyTable
 * doubles as its TextId, which is how the loops get from the table to the entries.
 */
#include "catalogue_test_support.h"
#include "core/localization/plural_rules.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;
using enum PluralCategory;

namespace {

// The keys French leaves to English.
const QStringList frenchGaps{
    u"dialogs.confirmation.addProfileByDeepLinkWarning.title"_s,
    u"dialogs.confirmation.addProfileByDeepLinkWarning.message"_s,
    u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.title"_s,
    u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message"_s,
};

// The plural forms each language gives: Indonesian and Chinese give a one form that their rule never picks.
QSet<PluralCategory> pluralFormsOf(AppLocale locale) {
    // The one branch with a two form: Arabic fills all six categories.
    if (locale == AppLocale::ar)
        return {zero, one, two, few, many, other};
    if (locale == AppLocale::ru)
        return {zero, one, few, many, other};
    return {zero, one, other};
}

// Turns a key into its id. An unknown key is recorded as a failure and yields a default TextId, so
// the caller's loop goes on to the remaining keys. A fatal ASSERT is not possible here, since
// GoogleTest allows it only in functions that return void.
TextId idOf(const QString& key) {
    const auto id = findTextKey(key);
    EXPECT_TRUE(id.has_value()) << key.toStdString();
    return id.value_or(TextId{});
}

} // namespace

class LanguageFile : public ::testing::TestWithParam<AppLocale> {};

// Each file holds only keys of the English file, each with its English kind, parameter or builder names, links to
// plain texts and map entries in the English order (the parser notes every entry that does not fit); each plural
// entry gives exactly the language's forms, the zero form empty.
TEST_P(LanguageFile, FitsTheEnglishKeySet) {
    const AppLocale locale = GetParam();
    const auto catalogue = builtCatalogue(locale);
    ASSERT_TRUE(catalogue);
    EXPECT_TRUE(catalogue->issues().isEmpty()) << catalogue->issues().join(u'\n').toStdString();

    // The index is cast straight to a TextId, so this holds as long as ids follow the order of the
    // key table.
    for (std::size_t i = 0; i < textKeyTable().size(); ++i) {
        const auto* entry = catalogue->entry(TextId{static_cast<quint16>(i)});
        // A key the language lacks gives a null entry and is skipped here like a non-plural one;
        // HoldsEveryKeyButTheStatedGaps deals with gaps.
        const auto* plural = entry ? std::get_if<PluralEntry>(entry) : nullptr;
        if (!plural)
            continue;
        QSet<PluralCategory> given;
        // The forms are optional values indexed by the number of their PluralCategory, so the
        // index casts back to the category. An absent form stays out of the set, and the
        // comparison below fails both for a missing form and for one too many.
        for (std::size_t category = 0; category < plural->forms.size(); ++category)
            if (plural->forms[category])
                given.insert(static_cast<PluralCategory>(category));
        EXPECT_EQ(given, pluralFormsOf(locale)) << textKeyTable()[i].key.toString().toStdString();
        const auto& zeroForm = plural->forms[static_cast<std::size_t>(zero)];
        // Stops the test before the next line reads through an absent optional.
        ASSERT_TRUE(zeroForm.has_value());
        EXPECT_TRUE(zeroForm->isConstant() && zeroForm->pieces.front().text.isEmpty());
    }

    // English is what other languages fall back to, so its own file must have an entry for the
    // whole table.
    if (locale == AppLocale::en) {
        EXPECT_EQ(catalogue->entryCount(), static_cast<qsizetype>(textKeyTable().size()));
    }
}

// Every language has every key; French lacks exactly its two deep-link warnings.
TEST_P(LanguageFile, HoldsEveryKeyButTheStatedGaps) {
    const AppLocale locale = GetParam();
    const auto catalogue = builtCatalogue(locale);
    ASSERT_TRUE(catalogue);
    QStringList missing;
    // Gaps are gathered in table order and compared as one joined string, so frenchGaps must list
    // its keys in that same order.
    for (std::size_t i = 0; i < textKeyTable().size(); ++i)
        if (!catalogue->entry(TextId{static_cast<quint16>(i)}))
            missing << textKeyTable()[i].key.toString();
    const QStringList gaps = locale == AppLocale::fr ? frenchGaps : QStringList();
    EXPECT_EQ(missing.join(u", ").toStdString(), gaps.join(u", ").toStdString());
}

// A text listed as empty must be truly empty, and the others must hold more than white space. A
// text of a single blank fails on either branch: it is not empty for the first, and trims to
// nothing for the second.
TEST_P(LanguageFile, LeavesNoTextEmptyButTheStatedOnes) {
    const auto catalogue = builtCatalogue(GetParam());
    ASSERT_TRUE(catalogue);
    for (const WrittenText& text : writtenTexts(*catalogue)) {
        // Matches paths such as common.interval.day.zero, the interval texts for a count of zero.
        const bool zeroForm = text.path.endsWith(u".zero"_s) && text.path.startsWith(u"common.interval."_s);
        if (keysEmptyInEveryLanguage().contains(text.path) || zeroForm)
            EXPECT_TRUE(text.text.isEmpty()) << text.path.toStdString();
        else
            EXPECT_FALSE(text.text.trimmed().isEmpty()) << text.path.toStdString();
    }
}

// Numbers inside texts are ASCII digits in every language; the number arguments are too (below).
TEST_P(LanguageFile, WritesOnlyAsciiDigits) {
    const auto catalogue = builtCatalogue(GetParam());
    ASSERT_TRUE(catalogue);
    for (const WrittenText& text : writtenTexts(*catalogue)) {
        for (QChar c : text.text) {
            // QChar::isDigit accepts decimal digits of any script, so the code point decides. An
            // Arabic-Indic three, U+0663, is a digit above 127 and fails, reported as U+663; an
            // ASCII 3 is 51 and passes.
            EXPECT_FALSE(c.isDigit() && c.unicode() > 127)
                << text.path.toStdString() << " holds U+" << QString::number(c.unicode(), 16).toStdString();
        }
    }
}

// A linked or rich text reads the same keys as its English twin.
TEST_P(LanguageFile, LinksTheKeysEnglishLinks) {
    const auto catalogue = builtCatalogue(GetParam());
    ASSERT_TRUE(catalogue);
    const auto english = CatalogueStore::shared().english();
    for (std::size_t i = 0; i < textKeyTable().size(); ++i) {
        const TextId id{static_cast<quint16>(i)};
        // A key missing from this language has no links of its own to compare.
        if (catalogue->entry(id)) {
            // Joining the keys makes their order count as well, not just which keys are linked.
            EXPECT_EQ(linkedKeys(*catalogue, id).join(u", ").toStdString(),
                      linkedKeys(*english, id).join(u", ").toStdString())
                << textKeyTable()[i].key.toString().toStdString();
        }
    }
}

// For the keys of keysSharedByEveryLanguage, a language's written entry must equal the English one
// letter for letter. A language that leaves such a key out passes, because its root then shows the
// English text anyway.
TEST_P(LanguageFile, SharesTheTextsThatAreTheSameEverywhere) {
    const auto catalogue = builtCatalogue(GetParam());
    ASSERT_TRUE(catalogue);
    const auto english = CatalogueStore::shared().english();
    for (const QString& key : keysSharedByEveryLanguage()) {
        const TextId id = idOf(key);
        if (catalogue->entry(id)) {
            EXPECT_EQ(writtenEntry(*catalogue, id).toStdString(), writtenEntry(*english, id).toStdString())
                << key.toStdString();
        }
    }
}

TEST_P(LanguageFile, BuildsARootThatAnswersEveryKey) {
    const auto root = CatalogueStore::shared().build(GetParam());
    ASSERT_TRUE(root.has_value()) << root.error().toStdString();
    // The first star opens the expected value and the second follows the pointer in it, so root
    // has to stay in scope while t is used.
    const Translations& t = **root;
    EXPECT_EQ(t.common.appTitle(), u"Zel VPN"_s);
    // Two paths to one text: the region's automatic choice must read the same as the common one.
    EXPECT_EQ(t.pages.settings.chain.psiphon.regions.auto_(), t.common.auto_());
    // The lookup answers std::monostate when it has no text for a key. Keys the language lacks
    // must get an answer too, through the English fallback.
    for (const TextKeyInfo& info : textKeyTable())
        EXPECT_FALSE(std::holds_alternative<std::monostate>(t[info.key])) << info.key.toString().toStdString();
}

TEST_P(LanguageFile, WritesNumbersInAsciiDigits) {
    const AppLocale locale = GetParam();
    // A default-constructed QLocale copies the current default, so it must be made before
    // setDefault for the old one to be put back at the end.
    const QLocale previous;
    // Makes the tested language the process default, so number formatting that follows the default
    // locale would show up as native digits or as grouping such as 1,234,567, and the plain
    // 1234567 would not be found.
    QLocale::setDefault(toolkitLocale(locale));
    const auto root = CatalogueStore::shared().build(locale);
    ASSERT_TRUE(root.has_value());
    const Translations& t = **root;
    EXPECT_TRUE(t.pages.proxies.delay.result(1234567).contains(u"1234567"_s));
    EXPECT_TRUE(t.common.interval.day(1234567).contains(u"1234567"_s));
    EXPECT_TRUE(t.common.interval.hour(22).contains(u"22"_s));
    EXPECT_TRUE(t.components.subscriptionInfo.remainingDuration(365).contains(u"365"_s));
    QLocale::setDefault(previous);
}

// What every language's root does the same way, whatever its texts.
TEST_P(LanguageFile, ReadsLikeEveryCatalogue) {
    const Translations& t = builtRoot(GetParam());

    // A group of texts is an object kept inside the root, not one made on each access, so
    // references to it can be held.
    EXPECT_EQ(&t.pages.settings, &t.pages.settings);
    // Zero picks the empty zero form even in languages whose plural rule puts 0 under other, as
    // English does.
    EXPECT_EQ(t.common.interval.day(0), u""_s);
    EXPECT_EQ(t.common.interval.hour(0), u""_s);

    // For a plural key the lookup gives a callable PluralText. std::get throws if the key holds
    // another kind, which fails the test.
    const auto day = std::get<PluralText>(t[u"common.interval.day"]);
    const auto hour = std::get<PluralText>(t[u"common.interval.hour"]);
    // The counts reach different forms. By the usual rules Russian uses one for 21, few for 22 and
    // many for 11, while Arabic uses two for 2 and few for both 3 and 103.
    for (qint64 n : {0, 1, 2, 3, 5, 11, 21, 22, 100, 103, 1000000}) {
        EXPECT_EQ(day(n), t.common.interval.day(n)) << n;
        EXPECT_EQ(hour(n), t.common.interval.hour(n)) << n;
    }

    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // A path that stops at a group or at a whole map has no single text, so it gives monostate; a
    // full path to a map entry gives a string.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t[u"pages.settings"]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t[u"pages.settings.routing.routeRule.rule.tileTitle"]));
    // Map entries match by their whole name: domain_suffixe is an entry, and the shorter
    // domain_suffix finds nothing.
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(t[u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix"]));
    EXPECT_EQ(std::get<QString>(t[u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe"]),
              rule.tileTitle().value(u"domain_suffixe"_s));
    // A path ending in a dot asks for the map entry whose key is the empty string.
    EXPECT_EQ(std::get<QString>(t[u"pages.settings.routing.routeRule.rule.protocol."]), rule.protocol().value(u""_s));
    EXPECT_FALSE(std::get<QString>(t[u"dialogs.unknownDomainsWarning.title"]).isEmpty());

    TextMap first = rule.tileTitle();
    const TextMap second = rule.tileTitle();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.keys(), builtRoot(AppLocale::en).pages.settings.routing.routeRule.rule.tileTitle().keys());
    // The caller owns the map it was given, so changing it must not reach the catalogue: a fresh
    // call still equals the untouched copy.
    first.insert(u"name"_s, u"changed"_s);
    EXPECT_EQ(rule.tileTitle(), second);

    // A linked text is already resolved when read by key, so the message contains the app title
    // itself.
    EXPECT_TRUE(std::get<QString>(t[u"dialogs.newVersion.msg"]).contains(t.common.appTitle()));
    EXPECT_EQ(std::get<QString>(t[u"pages.settings.chain.psiphon.regions.auto"]), t.common.auto_());

    QStringList handed;
    // The builder notes what it is handed. It must be called exactly once, with the text of the
    // linked terms key, and the outer span carries no text of its own.
    const TextSpan intro = t.intro.termsAndPolicyCaution([&handed](const QString& text) {
        handed << text;
        return TextSpan{text, [] {}, {}};
    });
    EXPECT_TRUE(intro.text.isEmpty());
    EXPECT_EQ(handed, QStringList{std::get<QString>(t[u"pages.about.termsAndConditions"])});

    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s), marking(u"privacy"_s));
    // The two builders leave marks in the plain text. indexOf gives -1 when a mark is absent, so
    // the checks require the tos part to be present and the privacy part to follow it.
    const auto tos = warp.plainText().indexOf(u"tos:"_s);
    EXPECT_GE(tos, 0);
    EXPECT_GT(warp.plainText().indexOf(u"privacy:"_s), tos);
}

// French shows its two deep-link warnings in English, through the members and through the lookup.
TEST(CatalogueStructure, FrenchShowsTheDeepLinkWarningsInEnglish) {
    const Translations& t = builtRoot(AppLocale::fr);
    EXPECT_EQ(t.dialogs.confirmation.addProfileByDeepLinkWarning.title(), u"Add profile?"_s);
    EXPECT_EQ(std::get<QString>(t[u"dialogs.confirmation.addProfileByDeepLinkWarning.title"]), u"Add profile?"_s);
    // The fallback text still takes its argument: the host name lands inside the English sentence.
    EXPECT_EQ(t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"example.com"_s),
              u"An external link from \"example.com\" is requesting to add a new profile. Do you want to import it?"_s);
    EXPECT_EQ(t.dialogs.confirmation.importRouteRuleByDeepLinkWarning.title(), u"Import route-rule?"_s);
    EXPECT_EQ(
        std::get<QString>(t[u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message"]),
        u"Importing route rules from untrusted sources can be a security risk\nOnly proceed if you trust this link"_s);
}

// GoogleTest builds test names from these suffixes and wants them unique and made of ASCII letters
// and digits, which value names such as ptBr satisfy.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageFile, ::testing::ValuesIn(allAppLocales),
                         [](const auto& info) { return appLocaleName(info.param).toStdString(); });
