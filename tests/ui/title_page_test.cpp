/*
 * Checks that texts and icon colours follow the language and the palette. Each test opens the
 * shell from the shared fixture and waits for the translations before it builds anything that
 * reads them. Language tests then change the locale, wait for the translations again and compare
 * what was recorded. The colour test changes the page's palette and reads the colours back from
 * the rendered icons.
 */
#include "core/localization/locale_preferences.h"
#include "fakes/shell_fixture.h"
#include "picture_colour.h"
#include "test_support.h"
#include "ui/app_bar_button.h"
#include "ui/text_binding.h"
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
    // Runs the base class's own update first, then records the title, so `shown` holds just the
    // latest text.
    void retranslate(const Translations& t) override {
        TitlePage::retranslate(t);
        shown = t.pages.logs.title();
    }
};

QColor glyphColourOf(const QIcon& icon) {
    return test::solidestColourOf(icon.pixmap(QSize(24, 24)).toImage());
}

TEST_F(TitlePageTest, APageSubclassSetsItsTextsBeforeItShowsAndAfterALanguageChange) {
    open();
    runTask(container->future(translationsProvider));
    TranslatedPage page(*container, QStringLiteral("pages.logs.title"), false);
    // Polishes the page without showing it, so the texts must be there before any show.
    page.ensurePolished();
    EXPECT_EQ(page.shown, QStringLiteral("Logs"));
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::ru));
    // The new texts are loaded asynchronously; comparing before this future completes could still
    // see the old language.
    runTask(container->future(translationsProvider));
    EXPECT_EQ(page.shown, QStringLiteral("Журналы"));
}

TEST_F(TitlePageTest, ABindingSetsTheTextsAtOnceAndOnceAfterEachLanguageChangeWhileItIsHeld) {
    open();
    runTask(container->future(translationsProvider));
    QStringList shown;
    // The callback writes to `shown` by reference, so the list is declared first and outlives the
    // binding.
    TextBinding binding = bindTexts(*container, [&shown](const Translations& t) { shown << t.pages.logs.title(); });
    EXPECT_EQ(shown, QStringList{QStringLiteral("Logs")});
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::ru));
    runTask(container->future(translationsProvider));
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Logs"), QStringLiteral("Журналы")}));
    EXPECT_EQ(currentTranslations(*container)->pages.logs.title(), QStringLiteral("Журналы"));
    binding.close();
    // With the binding closed, a further change must add nothing: the list stays at two entries.
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::en));
    runTask(container->future(translationsProvider));
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(TitlePageTest, TheBackArrowAndTheBarButtonsTakeTheBarsTextColourOfTheMoment) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    open();
    runTask(container->future(translationsProvider));
    TitlePage page(*container, QStringLiteral("pages.logs.title"), true);
    auto* sort = new AppBarButton(QStringLiteral("sortButton"));
    sort->setGlyph(Icon::sort);
    page.addAppBarAction(sort);
    page.ensurePolished();
    auto* back = page.findChild<QToolButton*>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    // A dark theme's text, then a light theme's: the arrow must not keep the colour it was first drawn in.
    for (const QColor colour : {QColor(0xE6, 0xE1, 0xE5), QColor(0x1C, 0x1B, 0x1F)}) {
        QPalette palette = page.palette();
        palette.setColor(QPalette::WindowText, colour);
        page.setPalette(palette);
        EXPECT_EQ(glyphColourOf(back->icon()), colour);
        EXPECT_EQ(glyphColourOf(sort->icon()), colour);
    }
    // Disabled, the glyph is the text colour faded once, not the palette's faded colour faded again.
    QPalette palette = page.palette();
    // Only the disabled group changes, and its alpha of 0x61 is 97 of 255.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80, 0x61));
    page.setPalette(palette);
    sort->setEnabled(false);
    const QImage faded =
        sort->icon().pixmap(QSize(24, 24), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    // The highest alpha comes from fully covered pixels, so the glyph's soft edges don't count.
    int mostOpaque = 0;
    for (int y = 0; y < faded.height(); ++y) {
        for (int x = 0; x < faded.width(); ++x)
            mostOpaque = std::max(mostOpaque, qAlpha(faded.pixel(x, y)));
    }
    // Fading twice would give about 97 * 97 / 255 = 37, far outside the tolerance of 2.
    EXPECT_NEAR(mostOpaque, 97, 2);
}

} // namespace
} // namespace zelno
