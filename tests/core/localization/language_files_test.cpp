#include "core/localization/catalogue_store.h"
#include "core/localization/plural_rules.h"
#include "core/localization/translations.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zelno;
using namespace Qt::StringLiterals;

namespace {

// Every category that the tag's rule gives for some count, other and one: every plural entry must give other as the
// fallback, even where the rule never picks it (Russian whole counts), and every language gives a one form, even where
// its rule sends 1 to other (Indonesian and Chinese).
QSet<PluralCategory> categoriesOf(const QString& tag) {
    QSet<PluralCategory> categories{PluralCategory::one, PluralCategory::other};
    for (qint64 n = 0; n <= 1000; ++n)
        categories.insert(pluralCategory(tag, n));
    categories.insert(pluralCategory(tag, 1000000));
    return categories;
}

} // namespace

class LanguageFile : public ::testing::TestWithParam<AppLocale> {};

// Each file holds only keys of the English file, each with its English kind, parameter or builder names and plural
// forms, links to plain texts and map entries in the English order (the parser notes every entry that does not fit);
// every plural form is one that the language's rule can pick, and the zero form is empty.
TEST_P(LanguageFile, FitsTheEnglishKeySet) {
    const AppLocale locale = GetParam();
    const auto bytes = CatalogueStore::readBuiltIn(localeTag(locale) + u".json"_s);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().toStdString();
    const auto catalogue = Catalogue::parse(*bytes, pluralTag(locale));
    ASSERT_TRUE(catalogue.has_value()) << catalogue.error().toStdString();
    EXPECT_TRUE((*catalogue)->issues().isEmpty()) << (*catalogue)->issues().join(u'\n').toStdString();

    const QSet<PluralCategory> allowed = categoriesOf(pluralTag(locale));
    for (std::size_t i = 0; i < textKeyTable().size(); ++i) {
        const auto* entry = (*catalogue)->entry(TextId{static_cast<quint16>(i)});
        const auto* plural = entry ? std::get_if<PluralEntry>(entry) : nullptr;
        if (!plural)
            continue;
        for (std::size_t category = 0; category < plural->forms.size(); ++category) {
            if (plural->forms[category]) {
                EXPECT_TRUE(allowed.contains(static_cast<PluralCategory>(category)))
                    << textKeyTable()[i].key.toString().toStdString() << " has a form its rule never picks";
            }
        }
        const auto& zeroForm = plural->forms[static_cast<std::size_t>(PluralCategory::zero)];
        ASSERT_TRUE(zeroForm.has_value());
        EXPECT_TRUE(zeroForm->isConstant() && zeroForm->pieces.front().text.isEmpty());
    }

    if (locale == AppLocale::en) {
        EXPECT_EQ((*catalogue)->entryCount(), static_cast<qsizetype>(textKeyTable().size()));
    }
}

TEST_P(LanguageFile, BuildsARootThatAnswersEveryKey) {
    const auto root = CatalogueStore::shared().build(GetParam());
    ASSERT_TRUE(root.has_value()) << root.error().toStdString();
    const Translations& t = **root;
    EXPECT_EQ(t.common.appTitle(), u"Zel VPN"_s);
    EXPECT_EQ(t.pages.settings.chain.psiphon.regions.auto_(), t.common.auto_());
    for (const TextKeyInfo& info : textKeyTable())
        EXPECT_FALSE(std::holds_alternative<std::monostate>(t[info.key])) << info.key.toString().toStdString();
}

TEST_P(LanguageFile, WritesNumbersInAsciiDigits) {
    const AppLocale locale = GetParam();
    const QLocale previous;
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

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageFile, ::testing::ValuesIn(allAppLocales),
                         [](const auto& info) { return appLocaleName(info.param).toStdString(); });
