/*
 * Covers choosing, disabling and labelling the two chain levels, extra security and unblocker,
 * which share one status option but keep their own modes and license keys. The fixture opens a
 * container with a fake secret store, and the tests change options through notifiers and then read
 * the options back. The menu, status and timeline tests need no stored state and call the rules
 * directly with each combination. Positions in the menu matter, because the test of the current
 * choice refers to entries by index.
 */
#include "core/localization/locale_preferences.h"
#include "fakes/fake_secret_store.h"
#include "features/chain/model/chain_options.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/notifier/chain_mode_actions.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

class ChainModeActionsTest : public test::StoreFixture {
protected:
    void SetUp() override {
        test::StoreFixture::SetUp();
        openContainer({}, std::make_shared<test::FakeSecretStore>(), {});
        // Waits for the preferences here, so the test bodies can read and update options straight
        // away.
        runTask(container->future(sharedPreferencesProvider));
    }
    const TextLookup& texts() { return *runTask(container->future(translationsProvider)); }
};

TEST_F(ChainModeActionsTest, ChoosingAModeWritesTheModeFirstThenTheLevelAndSwitchesTheOtherLevelOff) {
    // Starts from the other level, so that choosing the unblocker has something to switch off. The
    // update comes before the listeners are attached and so stays out of the recorded writes.
    runTask(container->notifier(ConfigOptions::chainStatus).update(ChainStatus::extraSecurity));
    QStringList writes;
    // Both listeners append to the same list, which is what makes the order between the two
    // options visible.
    auto status = container->listen(ConfigOptions::chainStatus, [&](const auto*, const ChainStatus& next) {
        writes << QStringLiteral("chain-status=") + describe(next);
    });
    auto mode = container->listen(ConfigOptions::unblockerMode, [&](const auto*, const ChainMode& next) {
        writes << QStringLiteral("unblocker-mode=") + describe(next);
    });
    runTask(ChainModeActions::choose(*container, ChainType::unblocker, ChainMode::warp));
    // The mode has to come first: with the status first, a listener would see the unblocker active
    // with its old mode. Two writes are enough, since the status names one level at most and
    // setting it to the unblocker ends extra security by itself.
    EXPECT_EQ(writes, (QStringList{QStringLiteral("unblocker-mode=") + describe(ChainMode::warp),
                                   QStringLiteral("chain-status=") + describe(ChainStatus::unblocker)}));
    const ChainStatus now = container->read(ConfigOptions::chainStatus);
    // Both chips get the same mode, so the difference in their labels comes from the status alone:
    // the inactive level reads "Disable", the active one its mode.
    EXPECT_EQ(ChainModeActions::chipLabel(ChainType::extraSecurity, now, ChainMode::warp, texts()),
              QStringLiteral("Disable"));
    EXPECT_EQ(ChainModeActions::chipLabel(ChainType::unblocker, now, ChainMode::warp, texts()), QStringLiteral("WARP"));
    EXPECT_EQ(container->read(ConfigOptions::extraSecurityMode), ChainMode::warp);
}

struct DisableCase {
    const char* name;
    ChainStatus before;
    ChainType type;
    ChainStatus after;
};

// The fixture already brings the gtest base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class ChainDisableTest : public ChainModeActionsTest, public testing::WithParamInterface<DisableCase> {};

TEST_P(ChainDisableTest, DisableTurnsTheChainOffOnlyFromTheActiveLevel) {
    runTask(container->notifier(ConfigOptions::chainStatus).update(GetParam().before));
    runTask(ChainModeActions::disable(*container, GetParam().type));
    EXPECT_EQ(container->read(ConfigOptions::chainStatus), GetParam().after);
}

// The case otherActive is the one to keep in mind: disabling extra security while the unblocker
// runs must leave the unblocker on, although both are held in the same option.
INSTANTIATE_TEST_SUITE_P(Levels, ChainDisableTest,
                         testing::Values(DisableCase{"active", ChainStatus::extraSecurity, ChainType::extraSecurity,
                                                     ChainStatus::off},
                                         DisableCase{"otherActive", ChainStatus::unblocker, ChainType::extraSecurity,
                                                     ChainStatus::unblocker},
                                         DisableCase{"off", ChainStatus::off, ChainType::unblocker, ChainStatus::off}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainModeActionsTest, LicenseKeysOfTheTwoLevelsAreKeptApart) {
    // Writes through the lookup by level and reads through the options themselves, so a lookup
    // that returned the wrong level's option would show up in both checks.
    runTask(container->notifier(ChainOptions::warpLicenseKey(ChainType::unblocker)).update(QStringLiteral("ub")));
    EXPECT_EQ(container->read(ConfigOptions::unblockerWarpLicenseKey), QStringLiteral("ub"));
    EXPECT_EQ(container->read(ConfigOptions::extraSecurityWarpLicenseKey), QString());
}

TEST(ChainModeMenu, ConfigurationEntryOnlyWhereAskedForAfterADivider) {
    using Kind = ChainModeMenuEntry::Kind;
    const std::vector<ChainModeMenuEntry> page{{.kind = Kind::disable},
                                               {.kind = Kind::mode, .mode = ChainMode::psiphon},
                                               {.kind = Kind::mode, .mode = ChainMode::warp},
                                               {.kind = Kind::mode, .mode = ChainMode::profile}};
    EXPECT_EQ(ChainModeActions::menuEntries(false), page);
    // The longer menu is built from a copy of the short one, so apart from the divider after the
    // last mode and the added entry the two must be equal.
    auto sheet = page;
    sheet.back().dividerAfter = true;
    sheet.push_back({.kind = Kind::configuration});
    EXPECT_EQ(ChainModeActions::menuEntries(true), sheet);
}

// Exactly one choice is current: "Disable" while the level is off (the other level active or none), else the mode.
TEST(ChainModeMenu, TheCurrentChoiceIsDisableWhileTheLevelIsOffElseItsMode) {
    // The last column is a position in the menu: 0 is disable, 1 psiphon, 2 warp and 3 profile. In
    // the second row extra security has the mode warp, yet 0 is expected because the unblocker is
    // the active level.
    const struct {
        ChainType type;
        ChainStatus status;
        ChainMode mode;
        qsizetype current;
    } cases[] = {
        {ChainType::extraSecurity, ChainStatus::off, ChainMode::warp, 0},
        {ChainType::extraSecurity, ChainStatus::unblocker, ChainMode::warp, 0},
        {ChainType::extraSecurity, ChainStatus::extraSecurity, ChainMode::psiphon, 1},
        {ChainType::unblocker, ChainStatus::unblocker, ChainMode::warp, 2},
        {ChainType::unblocker, ChainStatus::unblocker, ChainMode::profile, 3},
        {ChainType::unblocker, ChainStatus::extraSecurity, ChainMode::profile, 0},
    };
    for (const auto& [type, status, mode, current] : cases) {
        SCOPED_TRACE(testing::Message() << int(type) << ' ' << int(status) << ' ' << int(mode));
        const std::vector<ChainModeMenuEntry> entries = ChainModeActions::menuEntries(true);
        // Goes through all the entries and not just the expected one, so a second current entry
        // fails too. The configuration entry at index 4 is expected by no row and so must never be
        // current.
        for (qsizetype index = 0; index < qsizetype(entries.size()); ++index)
            EXPECT_EQ(ChainModeActions::isCurrent(entries[index], type, status, mode), index == current) << index;
    }
}

TEST(ChainType, ALevelIsEnabledExactlyByItsOwnStatus) {
    for (const ChainStatus status : {ChainStatus::off, ChainStatus::extraSecurity, ChainStatus::unblocker}) {
        EXPECT_EQ(isEnable(ChainType::extraSecurity, status), status == ChainStatus::extraSecurity);
        EXPECT_EQ(isEnable(ChainType::unblocker, status), status == ChainStatus::unblocker);
        // The two predicates must be exact opposites, also while the chain is off.
        EXPECT_NE(isEnable(ChainType::unblocker, status), isDisable(ChainType::unblocker, status));
    }
}

// With the unblocker active the final address stays at the main profile, the same place as with no
// chain at all.
TEST(ChainTimeline, FinalIpStandsAtTheExtraSecurityExitOnlyWhileThatLevelIsActive) {
    EXPECT_EQ(finalIpLevel(ChainStatus::extraSecurity), ChainTimelineLevel::extraSecurity);
    EXPECT_EQ(finalIpLevel(ChainStatus::unblocker), ChainTimelineLevel::mainProfile);
    EXPECT_EQ(finalIpLevel(ChainStatus::off), ChainTimelineLevel::mainProfile);
}

TEST_F(ChainModeActionsTest, LevelsPresentTheirTitlesAndAllButTheMainProfileAMessage) {
    QStringList titles;
    // The titles are collected in the order of the level list, so the comparison below pins that
    // order as well as the wording.
    for (const ChainTimelineLevel level : allChainTimelineLevels) {
        const ChainTimelineLevelTexts shown = present(level, texts());
        titles << shown.title;
        // Compares two conditions for equality, so it fails both when the main profile gains a
        // message and when another level loses its own.
        EXPECT_EQ(shown.msg.isEmpty(), level == ChainTimelineLevel::mainProfile) << textOf(level).toStdString();
        EXPECT_EQ(hasArrowHead(level), level != ChainTimelineLevel::filtering);
    }
    EXPECT_EQ(titles, (QStringList{"App", "Extra security", "Main profile", "Unblocker", "Filtering"}));
    EXPECT_EQ(present(ChainTimelineLevel::app, texts()).msg,
              QStringLiteral("Start point: Your app traffic enters the chain here and passes through the next layers "
                             "to prepare for the final bypass"));
}

} // namespace
} // namespace zelno
