#include "core/app_info/environment.h"
#include "core/localization/catalogue_store.h"
#include "core/localization/translations.h"
#include "core/preferences/debug_mode_notifier.h"
#include "core/preferences/preferences.h"
#include "fakes/fake_dialog_host.h"
#include "features/common/data/dialog_host.h"
#include "features/settings/data/config_options.h"
#include "features/settings/model/lan_sharing.h"
#include "features/settings/model/settings_section.h"
#include "features/settings/model/url_test_interval.h"
#include "features/settings/notifier/setting_tile_actions.h"
#include "settings_test_support.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::runTask;

DialogAnswer typed(const QString& text) {
    return {.kind = DialogAnswer::Kind::accepted, .text = text};
}

class SettingTileActionsTest : public test::SettingsFixture {
protected:
    void SetUp() override {
        test::SettingsFixture::SetUp();
        open();
        container->read(rootNavKeyProvider)->attach(host);
    }
    QStringList shownDialogs() const {
        QStringList shown;
        for (const DialogRequest& request : host->dialogs)
            shown << test::describeRequest(request);
        return shown;
    }

    std::shared_ptr<test::FakeDialogHost> host = std::make_shared<test::FakeDialogHost>();
};

// ---------------------------------------------------------------- value tiles

struct PortEntryCase {
    const char* name;
    DialogAnswer answer;
    qint64 stored;
};

class PortTileTest : public SettingTileActionsTest, public testing::WithParamInterface<PortEntryCase> {};

TEST_P(PortTileTest, WritesOnlyAPortTheDialogReturned) {
    update(ConfigOptions::mixedPort, qint64(2080));
    host->answers.push_back(GetParam().answer);
    runTask(SettingTileActions::editValue(*container, ConfigOptions::mixedPort,
                                          SettingTileActions::portInput(QStringLiteral("Mixed port"))));
    EXPECT_EQ(shownDialogs(), QStringList{QStringLiteral("input: Mixed port | 2080")});
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Answers, PortTileTest,
                         testing::Values(PortEntryCase{"port", typed(QStringLiteral("23456")), 23456},
                                         PortEntryCase{"notAPort", typed(QStringLiteral("70000")), 2080},
                                         PortEntryCase{"empty", typed(QString()), 2080},
                                         PortEntryCase{"cancelled", DialogAnswer::cancelled(), 2080},
                                         PortEntryCase{"resetStoresTheDefault", DialogAnswer::reset(), 12334}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
    const char* name;
    bool allowEmpty;
    QString typed;
    OptionalRange stored;
};

class RangeTileTest : public SettingTileActionsTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTileTest, ParsesOneOrTwoNumbersAndTheEmptyTextOnlyWhereAllowed) {
    const RangeCase& c = GetParam();
    const auto& option = c.allowEmpty ? ConfigOptions::unblockerWarpNoise : ConfigOptions::tlsFragmentSize;
    update(option, OptionalRange{4, 7});
    host->answers.push_back(typed(c.typed));
    runTask(SettingTileActions::editValue(*container, option,
                                          SettingTileActions::rangeInput(QStringLiteral("Range"), c.allowEmpty)));
    EXPECT_EQ(shownDialogs(), QStringList{QStringLiteral("input: Range | 4-7")});
    EXPECT_EQ(container->read(option), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Entries, RangeTileTest,
                         testing::Values(RangeCase{"two", false, QStringLiteral("20-50"), {20, 50}},
                                         RangeCase{"one", true, QStringLiteral("9"), {9, std::nullopt}},
                                         RangeCase{"emptyRefused", false, QString(), {4, 7}},
                                         RangeCase{"emptyAllowed", true, QString(), {}},
                                         RangeCase{"malformed", true, QStringLiteral("a-b"), {4, 7}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingTileActionsTest, TextValueTileOffersTheOptionsSuggestionsAndItsValidatorStillGuardsTheStore) {
    host->answers.push_back(typed(QStringLiteral("   ")));
    runTask(SettingTileActions::editValue(*container, ConfigOptions::remoteDnsAddress,
                                          ValueTileInput<QString>{.title = QStringLiteral("Remote DNS")}));
    ASSERT_EQ(host->dialogs.size(), 1u);
    const auto& input = std::get<dialog::SettingInput>(host->dialogs[0]);
    EXPECT_EQ(input.possibleValues, ConfigOptions::remoteDnsAddresses());
    EXPECT_FALSE(input.secret);
    EXPECT_EQ(container->read(ConfigOptions::remoteDnsAddress), ConfigOptions::remoteDnsAddresses().at(1));
}

// ---------------------------------------------------------------- general page

TEST_F(SettingTileActionsTest, MemoryLimitSwitchStoresTheNegationOfItsPreference) {
    EXPECT_FALSE(SettingTileActions::memoryLimitShown(*container));
    runTask(SettingTileActions::setMemoryLimit(*container, true));
    EXPECT_TRUE(storeFileBytes().contains(R"("disable_memory_limit": false)") ||
                storeFileBytes().contains(R"("disable_memory_limit":false)"));
    EXPECT_TRUE(SettingTileActions::memoryLimitShown(*container));
    runTask(SettingTileActions::setMemoryLimit(*container, false));
    EXPECT_TRUE(container->read(Preferences::disableMemoryLimit));
    EXPECT_FALSE(SettingTileActions::memoryLimitShown(*container));
}

TEST_F(SettingTileActionsTest, DebugModeOnIsStoredOnlyAfterTheNoticeClosesAndOffAsksNothing) {
    open({}, {environmentProvider.overrideWithValue(Environment::prod)});
    container->read(rootNavKeyProvider)->attach(host);
    runTask(container->notifier(debugModeNotifierProvider).update(false));
    host->holdOpen = std::make_shared<Completion<void>>();
    auto turningOn = SettingTileActions::setDebugMode(*container, true);
    ASSERT_TRUE(test::waitUntil([&] { return !host->dialogs.empty(); }));
    EXPECT_EQ(shownDialogs(), QStringList{QStringLiteral("ok: Debug mode | Restart the app for applying this change")});
    EXPECT_FALSE(container->read(debugModeNotifierProvider));
    host->holdOpen->complete();
    runTask(std::move(turningOn));
    EXPECT_TRUE(container->read(debugModeNotifierProvider));

    host->holdOpen.reset();
    runTask(SettingTileActions::setDebugMode(*container, false));
    EXPECT_EQ(host->dialogs.size(), 1u);
    EXPECT_FALSE(container->read(debugModeNotifierProvider));
}

struct IntervalCase {
    const char* name;
    std::chrono::seconds stored;
    double sliderStart;
    DialogAnswer answer;
    std::chrono::seconds after;
};

class UrlTestIntervalTest : public SettingTileActionsTest, public testing::WithParamInterface<IntervalCase> {};

TEST_P(UrlTestIntervalTest, SliderStartsAtWholeMinutesAndStoresTheTruncatedPosition) {
    const IntervalCase& c = GetParam();
    update(ConfigOptions::urlTestInterval, std::chrono::microseconds(c.stored));
    host->answers.push_back(c.answer);
    runTask(SettingTileActions::editUrlTestInterval(*container));
    ASSERT_EQ(host->dialogs.size(), 1u);
    const auto& slider = std::get<dialog::SettingSlider>(host->dialogs[0]);
    EXPECT_EQ(slider.title, QStringLiteral("URL test interval"));
    EXPECT_EQ(slider.value, c.sliderStart);
    EXPECT_EQ(container->read(ConfigOptions::urlTestInterval), std::chrono::microseconds(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, UrlTestIntervalTest,
    testing::Values(IntervalCase{"twoHours", 7200s, 60, {.kind = DialogAnswer::Kind::accepted, .number = 1.98}, 60s},
                    IntervalCase{"tenMinutes", 600s, 10, {.kind = DialogAnswer::Kind::accepted, .number = 59.5}, 3540s},
                    IntervalCase{"underAMinute", 30s, 1, DialogAnswer::cancelled(), 30s},
                    IntervalCase{"reset", 120s, 2, DialogAnswer::reset(), 600s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlTestIntervalText, NamesTheLargestWholeUnitInTheLanguageShown) {
    const auto russian = CatalogueStore::shared().build(AppLocale::ru);
    ASSERT_TRUE(russian) << russian.error().toStdString();
    const Translations english;
    const struct {
        std::chrono::seconds interval;
        QString english;
        QString russian;
    } cases[] = {
        {0s, u"zero"_s, u"ноль"_s},
        {59s, u"59 seconds"_s, u"59 секунд"_s},
        {60s, u"1 minute"_s, u"1 минута"_s},
        {600s, u"10 minutes"_s, u"10 минут"_s},
        {5400s, u"1 hour"_s, u"1 час"_s},
        {172800s, u"2 days"_s, u"2 дня"_s},
        {1209600s, u"2 weeks"_s, u"2 недели"_s},
        {2592000s, u"1 month"_s, u"1 месяц"_s},
        {5 * 31536000s, u"5 years"_s, u"5 лет"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlTestInterval::approximate(c.interval, english), c.english) << c.interval.count();
        EXPECT_EQ(UrlTestInterval::approximate(c.interval, **russian), c.russian) << c.interval.count();
    }
    EXPECT_EQ(UrlTestInterval::approximate(UrlTestInterval::fromSlider(59.9), english), u"59 minutes"_s);
}

// ---------------------------------------------------------------- LAN sharing

struct LanCase {
    const char* name;
    QString password;
    qint64 port;
    QString link;
};

class LanSharingLinkTest : public SettingTileActionsTest, public testing::WithParamInterface<LanCase> {};

TEST_P(LanSharingLinkTest, LinkAndQrTextCarryTheEncodedPassword) {
    const LanCase& c = GetParam();
    update(ConfigOptions::lanSharingPassword, c.password);
    update(ConfigOptions::mixedPort, c.port);
    const auto link = SettingTileActions::lanSharingLink(*container, QStringLiteral("192.168.1.5"));
    EXPECT_EQ(link, c.link);
    EXPECT_EQ(LanSharing::qrData(c.link),
              QStringLiteral("#profile-title: LAN only\n") + c.link + QStringLiteral("#LAN only"));
    EXPECT_EQ(QUrl(c.link).password(), c.password);
    EXPECT_TRUE(toasts->shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, LanSharingLinkTest,
    testing::Values(LanCase{"none", QString(), 12334, QStringLiteral("socks://192.168.1.5:12334")},
                    LanCase{"plain", QStringLiteral("s3cret"), 2080,
                            QStringLiteral("socks://quorvel:s3cret@192.168.1.5:2080")},
                    LanCase{"reserved", QStringLiteral("p@ss:w/rd#1%?"), 12334,
                            QStringLiteral("socks://quorvel:p%40ss%3Aw%2Frd%231%25%3F@192.168.1.5:12334")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingTileActionsTest, NoLanAddressShowsTheErrorAndGivesNoLink) {
    EXPECT_EQ(SettingTileActions::lanSharingLink(*container, std::unexpected(QStringLiteral("core not set up"))),
              std::nullopt);
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("error: Failed to get local IP address")});
}

TEST(LanSharingMask, ShowsNeitherThePasswordNorItsLength) {
    EXPECT_EQ(LanSharing::maskedPassword(QString()), QString());
    EXPECT_EQ(LanSharing::maskedPassword(QStringLiteral("a")),
              LanSharing::maskedPassword(QStringLiteral("abcdefghijk")));
    const QString masked = LanSharing::maskedLink(QStringLiteral("10.0.0.2"), 12334, QStringLiteral("hunter2"));
    EXPECT_FALSE(masked.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(masked.startsWith(QStringLiteral("socks://quorvel:")));
    EXPECT_TRUE(masked.endsWith(QStringLiteral("@10.0.0.2:12334")));
}

TEST_F(SettingTileActionsTest, PasswordDialogStoresAnyReturnedTextTheEmptyOneIncluded) {
    update(ConfigOptions::lanSharingPassword, QStringLiteral("old"));
    host->answers.push_back(typed(QString()));
    runTask(SettingTileActions::editLanSharingPassword(*container));
    EXPECT_TRUE(std::get<dialog::SettingInput>(host->dialogs[0]).secret);
    EXPECT_EQ(container->read(ConfigOptions::lanSharingPassword), QString());
    host->answers.push_back(DialogAnswer::cancelled());
    update(ConfigOptions::lanSharingPassword, QStringLiteral("kept"));
    runTask(SettingTileActions::editLanSharingPassword(*container));
    EXPECT_EQ(container->read(ConfigOptions::lanSharingPassword), QStringLiteral("kept"));
}

// ---------------------------------------------------------------- menu and sections

TEST_F(SettingTileActionsTest, ImportsAskFirstAndADeclineChangesNothing) {
    clipboard->content = QStringLiteral(R"({"mixed-port": 3000})");
    host->answers.push_back(DialogAnswer::cancelled());
    runTask(SettingTileActions::runMenuAction(*container, SettingsMenuAction::importFromClipboard));
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), 12334);
    host->answers.push_back(DialogAnswer::accepted());
    runTask(SettingTileActions::runMenuAction(*container, SettingsMenuAction::importFromClipboard));
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), 3000);
    const QString asked = QStringLiteral(
        "confirmation: Confirm import | This will rewrite all config options with provided values. Are you sure?");
    EXPECT_EQ(shownDialogs(), (QStringList{asked, asked}));

    runTask(SettingTileActions::runMenuAction(*container, SettingsMenuAction::reset));
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), 12334);
    EXPECT_EQ(host->dialogs.size(), 2u);
}

TEST_F(SettingTileActionsTest, AnonymousExportAfterChangingEverySecretHoldsNoneOfThemAndTheFullOneAll) {
    const QStringList secrets{QStringLiteral("lan-Pa55"), QStringLiteral("es-L1cense"), QStringLiteral("ub-L1cense")};
    update(ConfigOptions::lanSharingPassword, secrets[0]);
    update(ConfigOptions::extraSecurityWarpLicenseKey, secrets[1]);
    update(ConfigOptions::unblockerWarpLicenseKey, secrets[2]);
    for (const auto& entry : ConfigOptions::preferences())
        EXPECT_TRUE(!entry.provider().isSecret() || ConfigOptions::privatePreferencesKeys().contains(entry.path()))
            << entry.path().toStdString();

    runTask(SettingTileActions::runMenuAction(*container, SettingsMenuAction::exportAnonymousToClipboard));
    ASSERT_TRUE(clipboard->content);
    for (const QString& secret : secrets)
        EXPECT_FALSE(clipboard->content->contains(secret)) << secret.toStdString();
    runTask(SettingTileActions::runMenuAction(*container, SettingsMenuAction::exportAllToClipboard));
    for (const QString& secret : secrets)
        EXPECT_TRUE(clipboard->content->contains(secret)) << secret.toStdString();
}

struct SectionsCase {
    const char* name;
    bool hasAnyProfile;
    bool isMobile;
    QStringList routes;
};

class SettingsSectionsTest : public testing::TestWithParam<SectionsCase> {};

TEST_P(SettingsSectionsTest, ChainNeedsAProfileAndLogsAndAboutTheMobileLayout) {
    QStringList routes;
    for (const SettingsSection& section : settingsSections(GetParam().hasAnyProfile, GetParam().isMobile))
        routes << section.route;
    EXPECT_EQ(routes, GetParam().routes);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SettingsSectionsTest,
    testing::Values(SectionsCase{"noProfileWide", false, false,
                                 QStringList{"general", "routingOptions", "dnsOptions", "inboundOptions", "tlsTricks"}},
                    SectionsCase{"profileWide", true, false,
                                 QStringList{"general", "chainOptions", "routingOptions", "dnsOptions",
                                             "inboundOptions", "tlsTricks"}},
                    SectionsCase{"profileMobile", true, true,
                                 QStringList{"general", "chainOptions", "routingOptions", "dnsOptions",
                                             "inboundOptions", "tlsTricks", "logs", "about"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno
