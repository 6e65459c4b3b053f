/*
 * Checks the way from a device's time zone and locale to the region and app language it gets, in
 * three tables of cases. The first feeds an offset, a zone name and a locale name to the detector
 * and expects a country code. The second splits locale names into language and country, and the
 * third turns a country code into a region with its locale. The tables share no state, and each
 * row runs as a test of its own.
 */
#include "features/intro/model/region_detector.h"
#include "features/intro/model/region_locale.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

// The offset is in minutes east of UTC: 210 is +03:30 and -180 is -03:00. As an expected country,
// US also stands for no match, as in the London and Tokyo rows.
struct DetectCase {
    int offset;
    const char* zoneName;
    const char* localeName;
    const char* country;
};

class RegionDetectTest : public testing::TestWithParam<DetectCase> {};

TEST_P(RegionDetectTest, GivesTheCountryOfTheFirstRuleThatMatches) {
    const DetectCase& c = GetParam();
    // The rows have no names, so a failure prints the three inputs to show which row broke.
    EXPECT_EQ(RegionDetector::detect(c.offset, QString::fromUtf8(c.zoneName), QString::fromUtf8(c.localeName)),
              QString::fromLatin1(c.country))
        << c.offset << " " << c.zoneName << " " << c.localeName;
}

// Rows whose inputs disagree pin the order of the rules. Offset 270 with Asia/Tehran gives AF, so
// the offset is tried before the city table, which gives IR for that city at offset 0. Russian
// Standard Time with tr_TR gives RU, so the name comes before the locale. The abbreviation cst
// depends on its offset: 480 gives CN, -360 gives US. At 480 zh_TW still gives CN through its
// language, while at 300 ur_PK fits neither way and ends as US.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionDetectTest,
    testing::Values(
        // +03:30 is Iran whatever the name and the locale.
        DetectCase{210, "Asia/Tehran", "en_US", "IR"}, DetectCase{210, "Europe/Moscow", "ru_RU", "IR"},
        // +04:30 is Iran only with an Iranian locale, else Afghanistan.
        DetectCase{270, "Asia/Kabul", "fa_IR", "IR"}, DetectCase{270, "Asia/Kabul", "ps_AF", "AF"},
        DetectCase{270, "Asia/Tehran", "en_US", "AF"}, DetectCase{270, "", "", "AF"},
        // The city table, by the last part of the name, blanks read as "_".
        DetectCase{480, "Asia/Shanghai", "en_US", "CN"}, DetectCase{180, "Europe/Istanbul", "en_US", "TR"},
        DetectCase{240, "Europe/Samara", "en_US", "RU"}, DetectCase{-180, "America/Sao_Paulo", "en_US", "BR"},
        DetectCase{-240, "America/Porto Velho", "en_US", "BR"}, DetectCase{0, "  ASIA/TEHRAN ", "en_US", "IR"},
        // A name with "/" that the table lacks falls through to the later name rules.
        DetectCase{0, "Asia/Beijing", "en_US", "CN"}, DetectCase{0, "Etc/Moscow-ish", "en_US", "RU"},
        // Names and abbreviations.
        DetectCase{0, "IRST", "en_US", "IR"}, DetectCase{0, "irdt", "en_US", "IR"},
        DetectCase{0, "Iran Standard Time", "en_US", "IR"}, DetectCase{0, "AFT", "en_US", "AF"},
        DetectCase{0, "Afghanistan Standard Time", "en_US", "AF"}, DetectCase{0, "TRT", "en_US", "TR"},
        DetectCase{0, "Turkey Standard Time", "en_US", "TR"}, DetectCase{480, "China Standard Time", "en_US", "CN"},
        DetectCase{480, "cst", "en_US", "CN"}, DetectCase{-360, "CST", "en_US", "US"},
        DetectCase{180, "Russian Standard Time", "tr_TR", "RU"}, DetectCase{0, "MSK", "en_US", "RU"},
        DetectCase{0, "sret", "en_US", "RU"}, DetectCase{300, "Ekaterinburg Standard Time", "en_US", "RU"},
        DetectCase{420, "N. Central Asia Standard Time", "en_US", "RU"},
        DetectCase{480, "North Asia East Standard Time", "en_US", "RU"}, DetectCase{0, "BRT", "en_US", "BR"},
        DetectCase{0, "brst", "en_US", "BR"}, DetectCase{-180, "E. South America Standard Time", "en_US", "BR"},
        DetectCase{-240, "Central Brazilian Standard Time", "en_US", "BR"},
        DetectCase{-180, "Tocantins Standard Time", "en_US", "BR"},
        // No name rule: the offset's candidates, chosen by the locale's country, then by its language.
        DetectCase{180, "Nowhere", "tr-TR", "TR"}, DetectCase{180, "Nowhere", "en-US", "US"},
        DetectCase{180, "Nowhere", "ru_RU", "RU"}, DetectCase{120, "Europe/Kyiv", "ru", "RU"},
        DetectCase{120, "Europe/Kyiv", "uk_UA", "US"}, DetectCase{480, "Nowhere", "zh-Hans-CN", "CN"},
        DetectCase{480, "Nowhere", "zh_TW", "CN"}, DetectCase{-180, "Nowhere", "pt_BR", "BR"},
        DetectCase{-240, "America/New_York", "pt_BR", "BR"}, DetectCase{300, "Asia/Tashkent", "ru_RU", "RU"},
        DetectCase{300, "Asia/Karachi", "ur_PK", "US"}, DetectCase{540, "Asia/Tokyo", "ja_JP", "US"},
        // No candidates.
        DetectCase{0, "UTC", "fa_IR", "US"}, DetectCase{0, "Europe/London", "en_GB", "US"},
        DetectCase{-480, "America/Los_Angeles", "en_US", "US"}, DetectCase{330, "Asia/Kolkata", "", "US"}));

struct LocaleCase {
    const char* name;
    const char* language;
    const char* country;
};

class ParseLocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(ParseLocaleTest, TakesTheLanguageFirstAndTheFirstLaterTwoLetterPartAsTheCountry) {
    const LocaleCase& c = GetParam();
    // The parentheses around the braced value are needed: the preprocessor would otherwise split
    // the macro's arguments at the comma inside the braces.
    EXPECT_EQ(RegionDetector::parseLocale(QString::fromUtf8(c.name)),
              (SystemLocaleParts{QString::fromUtf8(c.language), QString::fromUtf8(c.country)}))
        << c.name;
}

// EN_us must come out as en and US, so case is normalised for both parts. In zh-Hans-CN the
// four-letter Hans is passed over and CN is taken. The length of the first part doesn't matter: C
// becomes the language c. An empty name gives two empty parts.
INSTANTIATE_TEST_SUITE_P(Cases, ParseLocaleTest,
                         testing::Values(LocaleCase{"fa_IR", "fa", "IR"}, LocaleCase{"zh-Hans-CN", "zh", "CN"},
                                         LocaleCase{"pt_BR.UTF-8", "pt", "BR"}, LocaleCase{"EN_us", "en", "US"},
                                         LocaleCase{"sr_Latn_RS", "sr", "RS"}, LocaleCase{"en", "en", ""},
                                         LocaleCase{"C", "c", ""}, LocaleCase{"", "", ""}));

struct CountryCase {
    const char* code;
    Region region;
    AppLocale locale;
};

class RegionLocaleTest : public testing::TestWithParam<CountryCase> {};

TEST_P(RegionLocaleTest, MapsTheCountryInAnyCase) {
    const CountryCase& c = GetParam();
    EXPECT_EQ(RegionLocale::forCountry(QString::fromLatin1(c.code)), (RegionLocale{c.region, c.locale})) << c.code;
}

// IR and AF are separate regions that share the locale fa, so a region can't be worked out from
// its locale. The detector's US fallback ends as other with en, just like an empty code.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionLocaleTest,
    testing::Values(CountryCase{"IR", Region::ir, AppLocale::fa}, CountryCase{"ir", Region::ir, AppLocale::fa},
                    CountryCase{"CN", Region::cn, AppLocale::zhCn}, CountryCase{"RU", Region::ru, AppLocale::ru},
                    CountryCase{"AF", Region::af, AppLocale::fa}, CountryCase{"Br", Region::br, AppLocale::ptBr},
                    CountryCase{"TR", Region::tr, AppLocale::tr},
                    // Indonesia has a region of its own, but it is never chosen here.
                    CountryCase{"ID", Region::other, AppLocale::en}, CountryCase{"US", Region::other, AppLocale::en},
                    CountryCase{"", Region::other, AppLocale::en}));

} // namespace
} // namespace zelno
