#include "core/localization/locale_preferences.h"
#include "fakes/shell_fixture.h"
#include "test_support.h"
#include "ui/title_page.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

using TitlePageTest = test::ShellFixture;

class TranslatedPage final : public TitlePage {
public:
    using TitlePage::TitlePage;
    QString shown;

protected:
    void retranslate(const Translations& t) override {
        TitlePage::retranslate(t);
        shown = t.pages.logs.title();
    }
};

TEST_F(TitlePageTest, APageSubclassSetsItsTextsBeforeItShowsAndAfterALanguageChange) {
    open();
    runTask(container->future(translationsProvider));
    TranslatedPage page(*container, QStringLiteral("pages.logs.title"), false);
    page.ensurePolished();
    EXPECT_EQ(page.shown, QStringLiteral("Logs"));
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::ru));
    runTask(container->future(translationsProvider));
    EXPECT_EQ(page.shown, QStringLiteral("Журналы"));
}

} // namespace
} // namespace zelno
