/*
 * Checks how the stored language setting drives the providers, from a preferences file on disk to
 * the translations shown. Each test calls openWith first, which writes the file, opens it as
 * SharedPreferences and hands that to a ProviderContainer in place of the usual preferences. The
 * tests then read or change the language through localePreferencesProvider and look at the stored
 * text, the log lines and the resulting root.
 */
#include "core/localization/catalogue_store.h"
#include "core/localization/locale_preferences.h"
#include "core/logger/log_printer.h"
#include "core/logger/log_root.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_secret_store.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelno;

namespace {

// Flattens each record to "logger: message", so a test can look for one exact line.
class Records final : public LogPrinter {
public:
    void onLog(const LogRecord& record) override { lines << record.loggerName + ": " + record.message; }
    QStringList lines;
};

class LocalePreferencesTest : public ::testing::Test {
protected:
    // Installed before openWith runs, so lines logged while the preferences open are caught too.
    void SetUp() override { LogRoot::install(records, LoggerLevel::All); }

    // Must run before a test uses the container or the preferences. The returned reference belongs
    // to the fixture and is valid until the test ends or openWith is called again.
    ProviderContainer& openWith(const QByteArray& storeFile) {
        const QString path = directory.filePath("shared_preferences.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(storeFile);
        // Closing flushes the bytes, so the open below reads the complete file.
        file.close();
        preferences = test::runTask(SharedPreferences::open(path, std::make_shared<test::FakeSecretStore>()));
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
        // The preferences reach the provider asynchronously, so the language is not read until
        // they are there.
        test::waitUntil([&] { return container->read(sharedPreferencesProvider).hasValue(); });
        return *container;
    }

    // Members are destroyed in reverse order: the container goes first, and the directory with the
    // file goes last.
    QTemporaryDir directory;
    std::shared_ptr<Records> records = std::make_shared<Records>();
    std::shared_ptr<SharedPreferences> preferences;
    std::unique_ptr<ProviderContainer> container;
};

} // namespace

TEST_F(LocalePreferencesTest, StoredZhGivesSimplifiedChinese) {
    auto& c = openWith(R"({"locale": "zh"})");
    EXPECT_EQ(c.read(localePreferencesProvider), AppLocale::zhCn);
}

TEST_F(LocalePreferencesTest, UnknownStoredNameGivesEnglishWithTheErrorLineAndKeepsTheStoredText) {
    // The setting holds value names, so the tag pt_BR is unknown where ptBr would be accepted.
    auto& c = openWith(R"({"locale": "pt_BR"})");
    EXPECT_EQ(c.read(localePreferencesProvider), AppLocale::en);
    EXPECT_TRUE(records->lines.contains("LocalePreferences: error setting locale: [pt_BR]"))
        << records->lines.join('\n').toStdString();
    // Falling back to English does not overwrite what was stored.
    EXPECT_EQ(preferences->getString("locale"), "pt_BR");
}

TEST_F(LocalePreferencesTest, ChangeLocaleSwitchesAtOnceStoresTheNameAndTheCatalogueFollows) {
    auto& c = openWith("{}");
    auto subscription = c.listen(translationsProvider, [](const auto*, const auto&) {});
    // Two changes in a row: the later one must win in the provider, in the store and in the
    // translations.
    test::runTask(c.notifier(localePreferencesProvider).changeLocale(AppLocale::ptBr));
    test::runTask(c.notifier(localePreferencesProvider).changeLocale(AppLocale::fa));
    EXPECT_EQ(c.read(localePreferencesProvider), AppLocale::fa);
    EXPECT_EQ(preferences->getString("locale"), "fa");
    // The catalogue loads asynchronously after the change, so the value is taken only once the
    // provider has data.
    ASSERT_TRUE(test::waitUntil([&] { return c.read(translationsProvider).isData(); }));
    auto root = c.read(translationsProvider).requireValue();
    // Compares with a root built directly for fa, which spares the test a copy of the Persian
    // wording.
    EXPECT_EQ(root->text("dialogs.newVersion.title"),
              CatalogueStore::shared().build(AppLocale::fa).value()->text("dialogs.newVersion.title"));
}
