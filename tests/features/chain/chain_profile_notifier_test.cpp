/*
 * Checks which profile a chain level resolves to and how the option that stores its identifier is
 * corrected afterwards. The fixture opens real providers over a temporary data folder, fills the
 * profile table through transactions and replaces just the environment and the secret store. Each
 * case runs for both levels: it reads the provider's first answer, then waits until the option and
 * the provider have settled. A last test uses the same fixture to follow the active profile as
 * rows are inserted.
 */
#include "core/app_info/app_info.h"
#include "core/app_info/environment.h"
#include "core/db/db_provider.h"
#include "core/db/profile_entries_table.h"
#include "core/directories/app_directories.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_secret_store.h"
#include "features/chain/notifier/chain_profile_notifier.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/settings/data/config_options.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;

namespace {

struct StoredProfile {
    const char* id;
    bool active;
};

// An empty optional means that nothing is stored or that no profile is found, depending on the
// field.
struct ChainCase {
    const char* name;
    std::vector<StoredProfile> profiles;
    // The identifier the level's option holds before the build.
    std::optional<QString> storedId;
    // The profile the level resolves to.
    std::optional<QString> resolved;
    // What the option holds afterwards.
    std::optional<QString> storedAfter;
};

class ChainProfileNotifierTest : public ::testing::TestWithParam<ChainCase> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
        // folder.
        ASSERT_TRUE(home.isValid());
        // Has to be set before the first provider below is resolved, since on Linux Qt takes the
        // data location from this variable.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        runTask(container.future(appDirectoriesProvider));
        runTask(container.future(sharedPreferencesProvider));
        runTask(container.future(appInfoProvider));
        runTask(container.future(profileRepositoryProvider));
    }

    void storeProfiles(const std::vector<StoredProfile>& profiles) {
        const auto db = container.read(dbProvider);
        for (const StoredProfile& profile : profiles) {
            auto record = ProfileEntriesCompanion::insert(
                QString::fromLatin1(profile.id), ProfileType::remote, profile.active,
                QStringLiteral("name of ") + QString::fromLatin1(profile.id), QDateTime::currentDateTimeUtc());
            record.url = QStringLiteral("https://example.com/") + QString::fromLatin1(profile.id);
            // Each row gets a transaction of its own and is finished before the next one starts,
            // so the rows arrive in the order of the list.
            runTask(db->transaction([record](DbSession& session) { session.insert(ProfileEntriesTable(), record); }));
        }
    }

    // Declared before the container and therefore destroyed after it, so the folder is still there
    // while the container shuts down.
    QTemporaryDir home;
    ProviderContainer container{{environmentProvider.overrideWithValue(Environment::dev),
                                 secretStoreProvider.overrideWith([](Ref&) -> std::shared_ptr<SecretStore> {
                                     return std::make_shared<FakeSecretStore>();
                                 })}};
};

TEST_P(ChainProfileNotifierTest, ResolvesTheLevelsProfileAndHealsItsOption) {
    const ChainCase& c = GetParam();
    storeProfiles(c.profiles);
    // Both options get the same starting value, so the two levels are tested under equal
    // conditions.
    for (const auto* option : {&ConfigOptions::extraSecurityProfileId, &ConfigOptions::unblockerProfileId}) {
        // Without a stored identifier nothing is written at all, which leaves the option as it is
        // on a fresh install.
        if (c.storedId)
            runTask(container.notifier(*option).update(c.storedId));
    }

    for (const ChainType type : {ChainType::extraSecurity, ChainType::unblocker}) {
        const auto& option = type == ChainType::extraSecurity ? ConfigOptions::extraSecurityProfileId
                                                              : ConfigOptions::unblockerProfileId;
        // The first answer must already be the right profile, before the option has been
        // corrected.
        const std::optional<ProfileEntity> profile = runTask(container.future(chainProfileNotifierProvider(type)));
        EXPECT_EQ(profile ? std::optional(profile->id()) : std::nullopt, c.resolved) << textOf(type).toStdString();
        // The option may be rewritten after the provider has answered, so its value is waited for
        // and not read just once.
        EXPECT_TRUE(waitUntil([&] { return container.read(option) == c.storedAfter; })) << textOf(type).toStdString();
        // After the option's rewrite the level still resolves to the same profile.
        EXPECT_TRUE(waitUntil([&] {
            const auto state = container.read(chainProfileNotifierProvider(type));
            // The provider may be between states here, so the value is looked at only once there
            // is data. The first dereference gives the optional profile, the second the profile
            // itself.
            return state.isData() &&
                   (*state.valueOrNull() ? std::optional((*state.valueOrNull())->id()) : std::nullopt) == c.resolved;
        }));
    }
}

// A stored identifier wins over the active profile as long as its row exists: b is kept although a
// is active. With "gone" stored and only a in the table, the level takes a and the option is
// rewritten from "gone" to "a". Without profiles the option stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainProfileNotifierTest,
    ::testing::Values(
        ChainCase{
            "freshInstallTakesTheActiveProfile", {{"a", true}}, std::nullopt, QStringLiteral("a"), QStringLiteral("a")},
        ChainCase{"storedProfileIsKept",
                  {{"a", true}, {"b", false}},
                  QStringLiteral("b"),
                  QStringLiteral("b"),
                  QStringLiteral("b")},
        ChainCase{"deletedProfileFallsBackToTheActiveOne",
                  {{"a", true}},
                  QStringLiteral("gone"),
                  QStringLiteral("a"),
                  QStringLiteral("a")},
        ChainCase{"noProfileAtAllStoresNothing", {}, std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// These tests run through TEST_F and have no parameter, so GetParam must not be called in them.
class ProfileServicesTest : public ChainProfileNotifierTest {};

TEST_F(ProfileServicesTest, TheRepositoryCreatesTheConfigsFolderAndTheActiveProfileFollowsTheDatabase) {
    runTask(container.future(profileRepositoryProvider));
    EXPECT_TRUE(
        QFileInfo(QDir(AppDirectories::applicationSupportDirectory()).filePath(QStringLiteral("configs"))).isDir());

    // Waiting for the first value before listening keeps the initial empty answer out of the
    // recorded list.
    EXPECT_EQ(runTask(container.future(activeProfileProvider)), std::nullopt);
    std::vector<std::optional<QString>> seen;
    auto subscription = container.listen(activeProfileProvider, [&](const auto*, const auto& next) {
        // Loading and error states are skipped, and an answer without an active profile is
        // recorded as an empty optional.
        if (next.isData())
            seen.push_back(*next.valueOrNull() ? std::optional((*next.valueOrNull())->id()) : std::nullopt);
    });
    // Inserting an inactive profile must not be reported: an extra empty answer here would stand
    // before b in the list and fail the comparison.
    storeProfiles({{"a", false}});
    storeProfiles({{"b", true}});
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::optional<QString>>{QStringLiteral("b")});
}

} // namespace
