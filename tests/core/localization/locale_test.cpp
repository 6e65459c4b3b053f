/*
 * Checks the table of supported languages, the choice of a language at start and the loading of
 * catalogues. The choice has two steps: readLocalePreference uses a stored name when there is one,
 * and otherwise the device's locale decides, by the matching that findDeviceLocale is tested for
 * here. The CatalogueStore tests pass in their own file reader, so they can count reads and make a
 * chosen file fail while the other files still come from readBuiltIn.
 */
#include "core/localization/app_locale.h"
#include "core/localization/catalogue_store.h"
#include "core/localization/device_locale.h"
#include "core/localization/locale_preference.h"
#include "core/localization/translations.h"
#include "core/logger/log_root.h"
#include "core/logger/logger.h"

#include <gtest/gtest.h>

using namespace zelno;
using namespace Qt::StringLiterals;

namespace {

// Keeps whole records, because the tests check the level, the logger name and the attached error
// as well as the message.
class CapturingPrinter : public LogPrinter {
public:
    void onLog(const LogRecord& record) override { records.push_back(record); }
    std::vector<LogRecord> records;
};

} // namespace

TEST(AppLocale, ListsTheElevenLanguagesWithTheirCodesAndNames) {
    // The name is what gets stored, the tag also names the catalogue file, as in zh_TW.json, and
    // plural is the tag without its region.
    struct Row {
        QString name, tag, plural, display;
        Qt::LayoutDirection direction;
    };
    // The rows follow the order of the enum, since the loop below compares them by position.
    const std::vector<Row> expected{
        {u"en"_s, u"en"_s, u"en"_s, u"English"_s, Qt::LeftToRight},
        {u"ar"_s, u"ar"_s, u"ar"_s, u"العربية"_s, Qt::RightToLeft},
        {u"es"_s, u"es"_s, u"es"_s, u"Spanish"_s, Qt::LeftToRight},
        {u"fa"_s, u"fa"_s, u"fa"_s, u"فارسی"_s, Qt::RightToLeft},
        {u"fr"_s, u"fr"_s, u"fr"_s, u"Français"_s, Qt::LeftToRight},
        {u"id"_s, u"id"_s, u"id"_s, u"Indonesian"_s, Qt::LeftToRight},
        {u"ptBr"_s, u"pt_BR"_s, u"pt"_s, u"Portuguese (Brazil)"_s, Qt::LeftToRight},
        {u"ru"_s, u"ru"_s, u"ru"_s, u"Русский"_s, Qt::LeftToRight},
        {u"tr"_s, u"tr"_s, u"tr"_s, u"Türkçe"_s, Qt::LeftToRight},
        {u"zhCn"_s, u"zh_CN"_s, u"zh"_s, u"中文 (中国)"_s, Qt::LeftToRight},
        {u"zhTw"_s, u"zh_TW"_s, u"zh"_s, u"中文 (台湾)"_s, Qt::LeftToRight},
    };
    // Both lists are indexed by the same i below, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(allAppLocales.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const AppLocale locale = allAppLocales[i];
        // The enum's number must equal its position in allAppLocales.
        EXPECT_EQ(static_cast<std::size_t>(locale), i);
        EXPECT_EQ(appLocaleName(locale), expected[i].name);
        EXPECT_EQ(appLocaleFromName(expected[i].name), locale);
        EXPECT_EQ(localeTag(locale), expected[i].tag);
        EXPECT_EQ(pluralTag(locale), expected[i].plural);
        EXPECT_EQ(localeName(locale), expected[i].display);
        EXPECT_EQ(textDirection(locale), expected[i].direction);
    }
    EXPECT_EQ(textOf(AppLocale::fa), u"AppLocale.fa"_s);
    EXPECT_EQ(toolkitLocale(AppLocale::ptBr).name(), u"pt_BR"_s);
    EXPECT_EQ(toolkitLocale(AppLocale::zhTw).name(), u"zh_TW"_s);
    EXPECT_EQ(supportedLocales().size(), 11);
}

// One device locale and the language it should lead to. GoogleTest finds PrintTo by itself and
// uses it to describe a failing case; an empty part leaves its dash, so zh with country TW prints
// as zh--TW.
struct DeviceCase {
    DeviceLocale device;
    AppLocale expected;

    friend void PrintTo(const DeviceCase& c, std::ostream* os) {
        *os << (c.device.language + u'-' + c.device.script + u'-' + c.device.country).toStdString();
    }
};

class DeviceLocaleMatch : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceLocaleMatch, PicksTheClosestLanguage) {
    EXPECT_EQ(findDeviceLocale(GetParam().device), GetParam().expected);
}

// The language counts first: zh with HK matches no Chinese region and gets zhCn, and pt with PT
// gets ptBr. If the language is not offered, the country can still decide: de with BR gives ptBr
// and xx with TW gives zhTw. If neither fits, as with de and DE, the result is English. The old
// Indonesian code in is understood as id, while iw has no matching language and also ends in
// English.
INSTANTIATE_TEST_SUITE_P(
    FirstStart, DeviceLocaleMatch,
    ::testing::Values(
        DeviceCase{{u"in"_s, {}, u"ID"_s}, AppLocale::id}, DeviceCase{{u"zh"_s, {}, u"TW"_s}, AppLocale::zhTw},
        DeviceCase{{u"zh"_s, {}, u"HK"_s}, AppLocale::zhCn}, DeviceCase{{u"zh"_s, u"Hant"_s, u"TW"_s}, AppLocale::zhTw},
        DeviceCase{{u"zh"_s, u"Hans"_s, {}}, AppLocale::zhCn}, DeviceCase{{u"zh"_s, {}, {}}, AppLocale::zhCn},
        DeviceCase{{u"pt"_s, {}, u"PT"_s}, AppLocale::ptBr}, DeviceCase{{u"de"_s, {}, u"DE"_s}, AppLocale::en},
        DeviceCase{{u"de"_s, {}, u"BR"_s}, AppLocale::ptBr}, DeviceCase{{u"sw"_s, {}, {}}, AppLocale::en},
        DeviceCase{{u"iw"_s, {}, u"IL"_s}, AppLocale::en}, DeviceCase{{u"fa"_s, {}, u"IR"_s}, AppLocale::fa},
        DeviceCase{{u"ar"_s, u"Arab"_s, u"EG"_s}, AppLocale::ar}, DeviceCase{{u"en"_s, {}, u"US"_s}, AppLocale::en},
        DeviceCase{{u"ru"_s, {}, u"RU"_s}, AppLocale::ru}, DeviceCase{{u"xx"_s, {}, u"TW"_s}, AppLocale::zhTw},
        DeviceCase{{u"xx"_s, {}, u"ZR"_s}, AppLocale::en}));

TEST(DeviceLocaleMatch, ReadsThePlatformLocale) {
    const DeviceLocale device = DeviceLocale::system();
    // The result depends on the machine running the test, so no particular language can be
    // expected.
    EXPECT_FALSE(device.language.isEmpty());
}

// An absent value and an empty string are different cases: the first means nothing was stored and
// the device decides, the second is a stored name that matches no language.
struct StoredCase {
    std::optional<QString> stored;
    AppLocale expected;
    bool logged;

    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.stored.value_or(u"absent"_s).toStdString(); }
};

class StoredLocale : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredLocale, NamesTheLanguageOrLogsAndGivesEnglish) {
    auto printer = std::make_shared<CapturingPrinter>();
    // The printer must be in place before the call under test, which is expected to log for
    // unknown names.
    LogRoot::install(printer, LoggerLevel::All);
    const Logger logger(u"LocalePreferences"_s);
    const StoredCase& c = GetParam();
    std::optional<QString> stored = c.stored;

    // The device speaks Russian in all cases, so a result of ru shows that the device was asked,
    // and a result of en shows that a bad stored name does not fall back to the device.
    EXPECT_EQ(readLocalePreference(stored, DeviceLocale{u"ru"_s, {}, u"RU"_s}, logger), c.expected);

    // Reading must leave the stored value as it was, even when it names no language.
    EXPECT_EQ(stored, c.stored);
    if (c.logged) {
        ASSERT_EQ(printer->records.size(), 1u);
        EXPECT_EQ(printer->records[0].level, LoggerLevel::Error);
        EXPECT_EQ(printer->records[0].loggerName, u"LocalePreferences"_s);
        // The rejected text appears between the brackets, so an empty name gives a message ending
        // in []. Reading through c.stored relies on logged being set only for cases that have a
        // value.
        EXPECT_EQ(printer->records[0].message, u"error setting locale: ["_s + *c.stored + u']');
        EXPECT_TRUE(printer->records[0].error.has_value());
    } else {
        EXPECT_TRUE(printer->records.empty());
    }
}

// Names must match exactly: ptBr is accepted, while the tag pt_BR and the upper-case EN are logged
// as errors. The bare zh is accepted for zhCn although it is no value name.
INSTANTIATE_TEST_SUITE_P(
    LocalePreference, StoredLocale,
    ::testing::Values(StoredCase{std::nullopt, AppLocale::ru, false}, StoredCase{u"zh"_s, AppLocale::zhCn, false},
                      StoredCase{u"ptBr"_s, AppLocale::ptBr, false}, StoredCase{u"fa"_s, AppLocale::fa, false},
                      StoredCase{u"zhTw"_s, AppLocale::zhTw, false}, StoredCase{u"pt_BR"_s, AppLocale::en, true},
                      StoredCase{u"EN"_s, AppLocale::en, true}, StoredCase{u""_s, AppLocale::en, true}));

// Each value name must read back as its own locale, so a language that was saved is found again at
// the next start.
TEST(LocalePreference, StoresTheValueName) {
    EXPECT_EQ(localePreferenceKey, u"locale");
    for (AppLocale locale : allAppLocales)
        EXPECT_EQ(readLocalePreference(appLocaleName(locale), {}, Logger(u"test"_s)), locale);
}

namespace {

// A file reader for CatalogueStore that notes each request, including the one it refuses. It holds
// a pointer to the list, so a copy of the reader still adds to the test's own list, which must
// outlive the store.
struct CountingReader {
    QStringList* reads;
    QString failing;

    std::expected<QByteArray, QString> operator()(const QString& fileName) const {
        *reads << fileName;
        if (fileName == failing)
            return std::unexpected(u"no such file"_s);
        return CatalogueStore::readBuiltIn(fileName);
    }
};

} // namespace

TEST(CatalogueStore, LoadsEachLanguageOnceAndEnglishAlone) {
    QStringList reads;
    CatalogueStore store(CountingReader{&reads, {}});

    const auto english = store.build(AppLocale::en);
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ((*english)->common.appTitle(), u"Zel VPN"_s);
    // Building English needs no other file.
    EXPECT_EQ(reads, QStringList{u"en.json"_s});

    ASSERT_TRUE(store.build(AppLocale::fa).has_value());
    ASSERT_TRUE(store.build(AppLocale::fa).has_value());
    ASSERT_TRUE(store.build(AppLocale::en).has_value());
    // Four builds, two reads: the second fa build and the second English build use what is already
    // loaded.
    EXPECT_EQ(reads, (QStringList{u"en.json"_s, u"fa.json"_s}));
}

TEST(CatalogueStore, PassesOnAFailedLoadAndTriesAgainLater) {
    QStringList reads;
    CatalogueStore store(CountingReader{&reads, u"zh_TW.json"_s});

    const auto failed = store.build(AppLocale::zhTw);
    ASSERT_FALSE(failed.has_value());
    // The store puts the file name in front of the reader's own error text.
    EXPECT_EQ(failed.error(), u"zh_TW.json: no such file"_s);
    EXPECT_FALSE(store.build(AppLocale::zhTw).has_value());
    // A failure is not remembered: the second build asks the reader again, so a file that becomes
    // readable later can still load.
    EXPECT_EQ(reads.count(u"zh_TW.json"_s), 2);
    // One unreadable language does not stop another from building.
    EXPECT_TRUE(store.build(AppLocale::zhCn).has_value());
}

// Here the reader succeeds but its bytes do not parse. The error must come from the parsing step
// and again carry the file name.
TEST(CatalogueStore, FailsOnAFileThatIsNoJsonObject) {
    CatalogueStore store([](const QString& fileName) -> std::expected<QByteArray, QString> {
        if (fileName == u"ru.json")
            return QByteArray("not json");
        return CatalogueStore::readBuiltIn(fileName);
    });
    EXPECT_EQ(store.load(AppLocale::ru).error(), u"ru.json: not valid JSON"_s);
}
