#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/shell_fixture.h"
#include "features/chain/view/chain_options_page.h"
#include "features/chain/view/quick_settings_modal.h"
#include "features/common/data/dialog_request.h"
#include "features/common/view/adaptive_menu.h"
#include "features/common/view/custom_text_scroll.h"
#include "features/common/view/widget_dialog_host.h"
#include "features/profile/data/active_profile.h"
#include "features/settings/data/config_options.h"
#include "features/settings/view/dns_options_page.h"
#include "features/settings/view/general_page.h"
#include "features/settings/view/inbound_options_page.h"
#include "features/settings/view/setting_icons.h"
#include "features/settings/view/settings_page.h"
#include "features/settings/view/switch_preference_widget.h"
#include "features/settings/view/switch_tile.h"
#include "features/settings/view/tls_tricks_page.h"
#include "test_support.h"
#include "ui/list_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

const QString kLongProfileName = QStringLiteral("A subscription with a name far too long for the strip");

class LongNamedActiveProfile final : public ActiveProfile {
public:
    Stream<std::optional<ProfileEntity>> build(Ref&) override {
        return Stream<std::optional<ProfileEntity>>::value(
            ProfileEntity(LocalProfileEntity{.id = QStringLiteral("l"), .active = true, .name = kLongProfileName}));
    }
};

class SettingsViewTest : public test::ShellFixture {
protected:
    ProviderContainer& openWithProfiles(bool any, bool longActiveName = false) {
        std::vector<Override> overrides{
            hasAnyProfileProvider.overrideWith([any](Ref&) { return Stream<bool>::value(any); })};
        if (longActiveName)
            overrides.push_back(
                activeProfileProvider.overrideWith([] { return std::make_unique<LongNamedActiveProfile>(); }));
        return open(std::move(overrides));
    }
};

// A switch over a true/false setting, and the part of it a press lands on.
struct SwitchCase {
    const char* name;
    const NotifierProvider<PreferencesNotifier<bool>>& preference;
    std::function<std::pair<QWidget*, QAbstractButton*>(ProviderContainer&)> make;
};

class SwitchPressTest : public SettingsViewTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchPressTest, ASecondPressWhileTheFirstIsBeingStoredTurnsTheSettingBack) {
    ProviderContainer& scope = openWithProfiles(false);
    const auto& preference = GetParam().preference;
    const auto [holder, pressed] = GetParam().make(scope);
    std::unique_ptr<QWidget> owner(holder);
    auto* shown = qobject_cast<ToggleSwitch*>(pressed) ? pressed : holder->findChild<ToggleSwitch*>();
    const auto stored = [&] {
        runTask(scope.read(sharedPreferencesProvider).requireValue()->flush());
        return scope.read(preference);
    };
    const bool before = stored();
    // No event in between: the first press is still being written when the second comes.
    pressed->click();
    pressed->click();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(shown->isChecked(), before);
    pressed->click();
    EXPECT_EQ(stored(), !before);
    EXPECT_EQ(shown->isChecked(), !before);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchPressTest,
    testing::Values(SwitchCase{"Row", Preferences::silentStart,
                               [](ProviderContainer& scope) -> std::pair<QWidget*, QAbstractButton*> {
                                   auto* tile = SwitchTile::of(
                                       scope, SettingIcon::visibilityOff,
                                       [](const Translations&) { return QStringLiteral("Start minimized"); }, {},
                                       Preferences::silentStart);
                                   return {tile, tile};
                               }},
                    SwitchCase{"RowsSwitch", Preferences::silentStart,
                               [](ProviderContainer& scope) -> std::pair<QWidget*, QAbstractButton*> {
                                   auto* tile = SwitchTile::of(
                                       scope, SettingIcon::visibilityOff,
                                       [](const Translations&) { return QStringLiteral("Start minimized"); }, {},
                                       Preferences::silentStart);
                                   return {tile, tile->findChild<ToggleSwitch*>()};
                               }},
                    SwitchCase{"BareSwitch", ConfigOptions::enableMixedPort,
                               [](ProviderContainer& scope) -> std::pair<QWidget*, QAbstractButton*> {
                                   auto* widget = new SwitchPreferenceWidget(scope, ConfigOptions::enableMixedPort);
                                   return {widget, widget->toggle()};
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsViewTest, TlsTricksRowsAreInertWhileFragmentationIsOffAndStillShowTheirValues) {
    open();
    TlsTricksPage page(*container, true);
    page.resize(600, 800);
    page.show();
    const QList<ListTile*> rows = page.findChildren<ListTile*>();
    ASSERT_EQ(rows.size(), 7);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i]->isEnabled()) << rows[i]->title().toStdString();
        QTest::mouseClick(rows[i], Qt::LeftButton);
    }
    EXPECT_TRUE(dialogHost->dialogs.empty());
    EXPECT_EQ(rows[2]->subtitle(), QStringLiteral("10-30"));
    EXPECT_FALSE(container->read(ConfigOptions::enableTlsMixedSniCase));

    runTask(container->notifier(ConfigOptions::enableTlsFragment).update(true));
    EXPECT_TRUE(rows[2]->isEnabled());
    QTest::mouseClick(rows[2], Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return dialogHost->dialogs.size() == 1; }));
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[0]), QStringLiteral("input: Fragment size | 10-30"));
}

struct SectionRowsCase {
    const char* name;
    bool anyProfile;
    bool chainShown;
};

class SettingsSectionRowsTest : public SettingsViewTest, public testing::WithParamInterface<SectionRowsCase> {};

TEST_P(SettingsSectionRowsTest, ChainRowFollowsWhetherAProfileExistsAndARowGoesToItsRoute) {
    openWithProfiles(GetParam().anyProfile);
    QStringList visited;
    SettingsPage page(*container, false, [&](const QString& route) { visited << route; });
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.findChild<ListTile*>(QStringLiteral("generalSection")); }));
    EXPECT_EQ(page.findChild<ListTile*>(QStringLiteral("chainOptionsSection")) != nullptr, GetParam().chainShown);
    EXPECT_EQ(page.findChild<ListTile*>(QStringLiteral("logsSection")), nullptr);
    QTest::mouseClick(page.findChild<ListTile*>(QStringLiteral("dnsOptionsSection")), Qt::LeftButton);
    EXPECT_EQ(visited, QStringList{QStringLiteral("dnsOptions")});
}

INSTANTIATE_TEST_SUITE_P(Profiles, SettingsSectionRowsTest,
                         testing::Values(SectionRowsCase{"none", false, false}, SectionRowsCase{"some", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsViewTest, ChainPageShowsTheActiveLevelsRowsAndBothChipsReadDisableWhileOff) {
    openWithProfiles(true);
    ChainOptionsPage page(*container, true);
    page.show();
    const auto chipText = [&](const char* button) {
        auto* chip = page.findChild<QWidget*>(QString::fromLatin1(button))->findChild<QAbstractButton*>();
        return chip ? chip->text() : QString();
    };
    const auto rows = [&](const char* timeline) {
        QStringList titles;
        for (ListTile* tile : page.findChild<QWidget*>(QString::fromLatin1(timeline))->findChildren<ListTile*>())
            titles << tile->title();
        return titles;
    };
    ASSERT_TRUE(test::waitUntil([&] { return chipText("unblockerModeButton") == QStringLiteral("Disable"); }));
    EXPECT_EQ(chipText("extraSecurityModeButton"), QStringLiteral("Disable"));
    EXPECT_TRUE(rows("extraSecurityTimeline").isEmpty());
    EXPECT_TRUE(rows("unblockerTimeline").isEmpty());

    runTask(container->notifier(ConfigOptions::chainStatus).update(ChainStatus::unblocker));
    runTask(container->notifier(ConfigOptions::unblockerMode).update(ChainMode::warp));
    EXPECT_EQ(chipText("unblockerModeButton"), QStringLiteral("WARP"));
    EXPECT_EQ(chipText("extraSecurityModeButton"), QStringLiteral("Disable"));
    EXPECT_EQ(rows("unblockerTimeline"), (QStringList{"License key", "Clean IP", "Port", "Noise count", "Noise mode",
                                                      "Noise size", "Noise delay"}));
    EXPECT_TRUE(rows("extraSecurityTimeline").isEmpty());
}

// The mode menu ticks the one choice the level stands at, "Disable" while it is off, as it is at each opening.
TEST_F(SettingsViewTest, TheChainModeMenuTicksTheChoiceTheLevelStandsAt) {
    openWithProfiles(true);
    ChainOptionsPage page(*container, true);
    page.show();
    auto* button = page.findChild<QWidget*>(QStringLiteral("unblockerModeButton"));
    auto* menu = button->findChild<AdaptiveMenu*>();
    ASSERT_NE(menu, nullptr);
    const auto ticked = [&] {
        menu->toggle();
        QStringList choices;
        for (const QAction* action : menu->menu()->actions()) {
            if (action->isChecked())
                choices << action->text();
        }
        menu->toggle();
        return choices;
    };
    ASSERT_TRUE(test::waitUntil([&] { return ticked() == QStringList{QStringLiteral("Disable")}; }));
    runTask(container->notifier(ConfigOptions::chainStatus).update(ChainStatus::unblocker));
    runTask(container->notifier(ConfigOptions::unblockerMode).update(ChainMode::warp));
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("WARP")});
    runTask(container->notifier(ConfigOptions::chainStatus).update(ChainStatus::extraSecurity));
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("Disable")});
}

TEST_F(SettingsViewTest, TheQuickSettingsScrollALongProfileNameAndTheChipsLabelsInsteadOfCuttingThem) {
    openWithProfiles(true, true);
    QuickSettingsModal sheet(*container, [] {});
    sheet.resize(400, 600);
    sheet.show();
    auto* name = sheet.findChild<CustomTextScroll*>(QStringLiteral("quickSettingsActiveProfile"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return name->text() == kLongProfileName; }));
    EXPECT_TRUE(name->isScrolling());
    const QList<CustomTextScroll*> chips = sheet.findChildren<CustomTextScroll*>(QStringLiteral("chainModeChipLabel"));
    ASSERT_EQ(chips.size(), 2);
    for (const CustomTextScroll* chip : chips)
        EXPECT_EQ(chip->text(), QStringLiteral("Disable"));
}

// A chain level as the strip shows it: off ("Disable", the longest label in most languages) or on in profile mode (the
// mode's icon before its name).
struct ChipsCase {
    const char* name;
    ChainStatus status;
};

void PrintTo(const ChipsCase& value, std::ostream* out) {
    *out << value.name;
}

class QuickSettingsChipsTest : public SettingsViewTest, public testing::WithParamInterface<ChipsCase> {};

// On the mobile width, in the sheet as the app shows it, each language's chips show their whole labels side by side,
// and the sheet, as tall as its content there, needs no scrolling.
TEST_P(QuickSettingsChipsTest, EveryLanguageShowsBothChipsWholeAtTheMobileWidth) {
    openWithProfiles(true);
    runTask(container->notifier(ConfigOptions::chainStatus).update(GetParam().status));
    runTask(container->notifier(ConfigOptions::extraSecurityMode).update(ChainMode::profile));
    AppTheme::registerFontFamilies();
    QWidget window;
    WidgetDialogHost dialogs(&window, *container, {},
                             {{sheetKind<sheet::QuickSettings>(), [](const SheetRequest&, ProviderContainer& scope) {
                                   return new QuickSettingsModal(scope, [] {});
                               }}});
    window.resize(400, 800);
    window.show();
    for (const AppLocale locale : allAppLocales) {
        const QString language = appLocaleName(locale);
        runTask(container->notifier(localePreferencesProvider).changeLocale(locale));
        const std::shared_ptr<const Translations> translations = runTask(container->future(translationsProvider));
        const Translations& t = *translations;
        AppTheme::apply(*qApp, AppTheme(AppThemeMode::dark, AppTheme::fontFamilyFor(locale)).active(false));
        QApplication::setLayoutDirection(textDirection(locale));
        auto shown = dialogs.showSheet(sheet::QuickSettings{});
        auto* strip = window.findChild<QWidget*>(QStringLiteral("chainQuickSettings"));
        ASSERT_NE(strip, nullptr) << language.toStdString();
        const QList<CustomTextScroll*> labels =
            strip->findChildren<CustomTextScroll*>(QStringLiteral("chainModeChipLabel"));
        ASSERT_EQ(labels.size(), 2);
        const QString extraSecurityLabel =
            GetParam().status == ChainStatus::extraSecurity ? present(ChainMode::profile, t) : t.common.disable();
        ASSERT_TRUE(test::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return strip->isVisible() && labels[0]->text() == extraSecurityLabel &&
                   labels[1]->text() == t.common.disable();
        })) << language.toStdString();

        for (const CustomTextScroll* label : labels) {
            EXPECT_FALSE(label->isScrolling()) << language.toStdString() << ": " << label->text().toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width()) << language.toStdString();
        }
        const QRect extraSecurity = strip->findChild<QWidget*>(QStringLiteral("extraSecurityModeButton"))->geometry();
        const QRect unblocker = strip->findChild<QWidget*>(QStringLiteral("unblockerModeButton"))->geometry();
        EXPECT_TRUE(strip->rect().contains(extraSecurity)) << language.toStdString();
        EXPECT_TRUE(strip->rect().contains(unblocker)) << language.toStdString();
        EXPECT_FALSE(extraSecurity.intersects(unblocker)) << language.toStdString();
        const QScrollArea* scroll = window.findChild<QScrollArea*>();
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << language.toStdString();
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << language.toStdString() << ": the sheet fits its names";

        QTest::keyClick(window.findChild<QWidget*>(QStringLiteral("sheetOverlay")), Qt::Key_Escape);
        runTask(std::move(shown));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, QuickSettingsChipsTest,
                         testing::Values(ChipsCase{"BothOff", ChainStatus::off},
                                         ChipsCase{"ExtraSecurityOn", ChainStatus::extraSecurity}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each page in both themes at the desktop and the mobile width, into ZELNO_SHOTS_DIR.
TEST_F(SettingsViewTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    openWithProfiles(true, true);
    AppTheme::registerFontFamilies();
    runTask(container->notifier(ConfigOptions::chainStatus).update(ChainStatus::unblocker));
    runTask(container->notifier(ConfigOptions::unblockerMode).update(ChainMode::warp));
    runTask(container->notifier(ConfigOptions::allowConnectionFromLan).update(true));
    runTask(container->notifier(ConfigOptions::lanSharingPassword).update(QStringLiteral("secret")));
    const std::vector<std::pair<QString, std::function<QWidget*()>>> pages{
        {QStringLiteral("settings"), [&] { return new SettingsPage(*container, false, [](const QString&) {}); }},
        {QStringLiteral("general"), [&] { return new GeneralPage(*container, true); }},
        {QStringLiteral("inbound"), [&] { return new InboundOptionsPage(*container, true); }},
        {QStringLiteral("dns"), [&] { return new DnsOptionsPage(*container, true); }},
        {QStringLiteral("tls-tricks"), [&] { return new TlsTricksPage(*container, true); }},
        {QStringLiteral("chain"), [&] { return new ChainOptionsPage(*container, true); }},
        {QStringLiteral("quick-settings"), [&] { return new QuickSettingsModal(*container, [] {}); }},
    };
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        const AppTheme theme(mode, AppTheme::fontFamilyFor(AppLocale::en));
        AppTheme::apply(*qApp, theme.active(false));
        for (const auto& [name, make] : pages) {
            for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
                std::unique_ptr<QWidget> page(make());
                page->resize(size);
                page->show();
                test::waitUntil([] { return false; }, std::chrono::milliseconds(600));
                page->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2-%3.png")
                                                            .arg(name, mode == AppThemeMode::dark ? "dark" : "light")
                                                            .arg(size.width())));
            }
        }
    }
}

} // namespace
} // namespace zelno
