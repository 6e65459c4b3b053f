/*
 * Runs the profile details notifier against a real store and a scripted core: loading, editing,
 * saving and the overlaps between them. A test adds a profile, loads its details through a
 * subscription, edits them through the notifier and then compares the state with the stored
 * record, the file on disk, the toasts and the dialogs. Core outcomes are scripted after the step
 * that should still succeed, so their place in a test matters. Texts that arrive late are modelled
 * with completions, which let a test choose the order of arrival.
 */
#include "connection_fixture.h"
#include "core/model/failure_error.h"
#include "features/profile/notifier/profile_details_notifier.h"
#include "state/completion.h"

#include <QFile>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

// The two hosts differ so that a test can edit one link and look for its host alone in the state,
// the file or the logs.
const QString kDetailsLinks = QStringLiteral("vless://id@one.example:443#One\nvless://id@two.example:443#Two");

// The details state over the real store and the core server, which generates the full configuration.
class ProfileDetailsTest : public ConnectionFixture {
protected:
    // The subscription was taken from the fixture's container, so it is closed before the base
    // class tears down.
    void TearDown() override {
        watching.close();
        ConnectionFixture::TearDown();
    }

    // Loads the details of `id` and keeps them while the test runs, as the page does.
    AsyncValue<ProfileDetailsState> load(const QString& id) {
        // Listening comes before waiting, so the provider already has a listener while it settles.
        // The member holds one subscription, and a second load puts a new one in its place.
        watching = container->listen(profileDetailsNotifierProvider(id), [](const auto*, const auto&) {});
        return runTask(container->settled(profileDetailsNotifierProvider(id)));
    }

    ProfileDetailsState loaded(const QString& id) {
        const auto value = load(id);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is
        // recorded here with its text and the function goes on to requireValue.
        EXPECT_TRUE(value.isData()) << textOf(value).toStdString();
        return value.requireValue();
    }

    // Reads the state as it is now, without waiting. The id must have been loaded with data first,
    // since an error state has no value to give.
    ProfileDetailsState current(const QString& id) {
        return container->read(profileDetailsNotifierProvider(id)).requireValue();
    }

    ProfileDetailsNotifier& details(const QString& id) {
        return container->notifier(profileDetailsNotifierProvider(id));
    }

    void failNextParse(std::uint32_t delayMs = 0) {
        // The delay is captured by copy because the callback can run after this function has
        // returned.
        script("Parse", [delayMs](qstandin::Outcome& outcome) {
            outcome.set_delay_ms(delayMs);
            outcome.mutable_parse()->set_responsecode(qcommon::FAILED);
            outcome.mutable_parse()->set_message("bad outbound");
        });
    }

    ProviderSubscription<AsyncValue<ProfileDetailsState>> watching;
};

// An edit's text, handed over when the test completes `written`.
QCoro::Task<QString> textWhen(std::shared_ptr<Completion<QString>> written) {
    // The coroutine frame owns a share of the completion through its by-value parameter, so the
    // completion stays alive while the wait is suspended, even if the caller lets its share go.
    QString text = co_await written->wait();
    co_return text;
}

TEST_F(ProfileDetailsTest, LoadsTheProxyOutboundsOfTheGeneratedConfiguration) {
    const ProfileEntity profile = addProfile(kDetailsLinks);

    const ProfileDetailsState state = loaded(profile.id());

    EXPECT_EQ(state.profile, profile);
    EXPECT_FALSE(state.isDetailsChanged);
    EXPECT_TRUE(state.loadingState.isData());
    // The two text checks pin the exact layout, including the space after the first colon and the
    // one before the last brace. Parsing below then checks the entries themselves.
    EXPECT_TRUE(state.configContent.startsWith(R"({"outbounds": [{)"));
    EXPECT_TRUE(state.configContent.endsWith(R"(],"endpoints":[] })"));
    const auto outbounds = nlohmann::json::parse(state.configContent.toStdString())["outbounds"];
    ASSERT_EQ(outbounds.size(), 2u) << "groups, DNS, block and direct outbounds are left out";
    for (const auto& outbound : outbounds)
        EXPECT_EQ(outbound["type"], "vless");
    EXPECT_FALSE(logs->everything().contains("one.example")) << "the content is never logged";
}

TEST_F(ProfileDetailsTest, FallsBackToTheStoredFileWhenTheCoreCannotGenerate) {
    const ProfileEntity profile = addProfile(kDetailsLinks);
    QFile file(configPath(profile.id()));
    // The stored file is overwritten with the plain links so that the fallback has a known text to
    // return. Closing it flushes the bytes before the load reads them.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kDetailsLinks.toUtf8());
    file.close();
    // Scripted after the profile is added, so that the failure meets the load and not the adding.
    failNextParse();

    EXPECT_EQ(loaded(profile.id()).configContent, kDetailsLinks);

    // Two errors in this order show the path taken: generating fails first, then the stored links
    // turn out not to be JSON, and the content is shown unreduced.
    const QStringList lines = linesOf("ProfileDetailsNotifier");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "E ProfileDetailsNotifier: Error generating config for profile " + profile.id());
    EXPECT_EQ(lines[1], "E ProfileDetailsNotifier: Error parsing profile-content JSON");
}

struct UnknownIdCase {
    const char* name;
    QString id;
};

// ProfileDetailsTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class UnknownIdTest : public ProfileDetailsTest, public testing::WithParamInterface<UnknownIdCase> {};

TEST_P(UnknownIdTest, IsNotFoundAndEditsDoNothing) {
    // Another profile is stored, so the id is unknown in a store that is not empty.
    addProfile(kDetailsLinks);

    const auto value = load(GetParam().id);

    ASSERT_TRUE(value.isError());
    // An exception_ptr can only be inspected by rethrowing it. An exception of another type is not
    // caught here and fails the test.
    try {
        std::rethrow_exception(value.error());
    } catch (const FailureError& error) {
        const ProfileFailure* failure = error.failure<ProfileFailure>();
        ASSERT_NE(failure, nullptr);
        EXPECT_TRUE(std::holds_alternative<ProfileNotFoundFailure>(*failure));
    }
    // The id is logged as it was given, so the Empty case expects "id: []".
    EXPECT_EQ(linesOf("ProfileDetailsNotifier"),
              QStringList{"W ProfileDetailsNotifier: profile with id: [" + GetParam().id + "] does not exist"});
    // With no loaded data an edit must leave the error in place, and a save must answer false
    // instead of throwing.
    details(GetParam().id).setContent("{}");
    EXPECT_TRUE(container->read(profileDetailsNotifierProvider(GetParam().id)).isError());
    EXPECT_FALSE(runTask(details(GetParam().id).save()));
}

// Malformed ids end in the same not-found failure as a well-formed one that is not stored. Braced
// is the NotStored id with braces around it.
INSTANTIATE_TEST_SUITE_P(Ids, UnknownIdTest,
                         testing::Values(UnknownIdCase{"NotStored", "0b0c8e53-5b7c-4a8e-9d0e-3f1a2b4c5d6e"},
                                         UnknownIdCase{"PathOutsideTheConfigurations", "../../../etc/passwd"},
                                         UnknownIdCase{"Braced", "{0b0c8e53-5b7c-4a8e-9d0e-3f1a2b4c5d6e}"},
                                         UnknownIdCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileDetailsTest, SavesTheEditedContentAndOverride) {
    const ProfileEntity profile = addProfile(kDetailsLinks);
    const ProfileDetailsState state = loaded(profile.id());
    QString edited = state.configContent;
    // Only the first host changes, so the file can later be checked both for the new host and for
    // the absence of the old one.
    edited.replace("one.example", "three.example");

    details(profile.id()).setContent(edited);
    details(profile.id()).setUserOverride(UserOverride{.name = "Renamed", .updateInterval = 6});
    ASSERT_TRUE(current(profile.id()).isDetailsChanged);
    ASSERT_TRUE(current(profile.id()).profile.local());

    EXPECT_TRUE(runTask(details(profile.id()).save(), 30s));

    EXPECT_EQ(toastTexts(), QStringList{"Profile updated successfully"});
    const ProfileDetailsState after = current(profile.id());
    EXPECT_TRUE(after.loadingState.isData());
    EXPECT_TRUE(after.isDetailsChanged) << "a save does not reset it";
    EXPECT_EQ(after.configContent, edited);
    const auto stored = runTask(repository->getById(profile.id()));
    // Two layers are checked before the record is used: that the lookup succeeded, and that it
    // found a record.
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->name(), "Renamed");
    EXPECT_EQ((*stored)->userOverride(), (UserOverride{.name = "Renamed", .updateInterval = 6}));
    QFile file(configPath(profile.id()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("three.example"));
    EXPECT_FALSE(written.contains("one.example"));
}

TEST_F(ProfileDetailsTest, FailedSaveShowsTheAlertAndKeepsTheEdits) {
    const ProfileEntity profile = addProfile(kDetailsLinks);
    loaded(profile.id());
    details(profile.id()).setContent(R"({"outbounds": [],"endpoints":[] })");
    // Scripted after the load, so the failure is left for the save.
    failNextParse();

    EXPECT_FALSE(runTask(details(profile.id()).save(), 30s));

    const QStringList dialogs = shownDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].startsWith("alert: Failed to update \"" + profile.name() + "\" | "))
        << dialogs[0].toStdString();
    EXPECT_TRUE(toastTexts().isEmpty());
    const ProfileDetailsState after = current(profile.id());
    // A failed save returns the loading state to data, not to an error, and the edits stay in
    // place for another try.
    EXPECT_TRUE(after.loadingState.isData());
    EXPECT_TRUE(after.isDetailsChanged);
    EXPECT_EQ(after.configContent, R"({"outbounds": [],"endpoints":[] })");
}

TEST_F(ProfileDetailsTest, ASaveRunsAloneAndPutsBackTheRecordItStartedFrom) {
    const ProfileEntity profile = addProfile(kDetailsLinks);
    loaded(profile.id());
    details(profile.id()).setUserOverride(UserOverride{.name = "Mine"});
    // Taken after the override and before the save. The whole state is compared with it at the
    // end, so the text typed during the save is expected to be gone by then.
    const ProfileDetailsState started = current(profile.id());
    const int parsesBefore = callCount("Parse");
    // The delay keeps the first save running long enough for the second save and the edit to fall
    // inside it.
    script("Parse", [](qstandin::Outcome& outcome) { outcome.set_delay_ms(300); });

    // A QCoro task starts running when it is called, so the loading state is already set on the
    // next line although nothing has awaited the save yet.
    QCoro::Task<bool> first = details(profile.id()).save();
    ASSERT_TRUE(current(profile.id()).loadingState.isLoading());
    EXPECT_FALSE(runTask(details(profile.id()).save())) << "a second save while one runs";
    details(profile.id()).setContent("typed while saving");
    EXPECT_EQ(current(profile.id()).configContent, "typed while saving");

    EXPECT_TRUE(runTask(std::move(first), 30s));

    EXPECT_EQ(current(profile.id()), started);
    EXPECT_EQ(toastTexts(), QStringList{"Profile updated successfully"});
    EXPECT_EQ(callCount("Parse"), parsesBefore + 1) << "one check of the content, by the first save";
}

struct WrittenOrderCase {
    const char* name;
    // The older edit's text comes after the newer one's.
    bool olderLast;
    // The save starts before either text has come.
    bool savedFirst;
};

class WrittenOrderTest : public ProfileDetailsTest, public testing::WithParamInterface<WrittenOrderCase> {};

// Both edits are made before either text exists, so the order of the setContent calls decides and
// not the order of arrival. In OlderLast the newer text arrives first, and the older one that
// follows must not replace it.
TEST_P(WrittenOrderTest, TheNewerEditIsKeptAndSaved) {
    const ProfileEntity profile = addProfile(kDetailsLinks);
    const QString original = loaded(profile.id()).configContent;
    QString older = original;
    older.replace("one.example", "older.example");
    QString newer = original;
    newer.replace("one.example", "newer.example");
    const auto olderText = std::make_shared<Completion<QString>>();
    const auto newerText = std::make_shared<Completion<QString>>();

    details(profile.id()).setContent(textWhen(olderText));
    EXPECT_TRUE(current(profile.id()).isDetailsChanged) << "changed before its text is written";
    EXPECT_EQ(current(profile.id()).configContent, original);
    details(profile.id()).setContent(textWhen(newerText));
    // Stays empty in the cases that save after both texts have arrived. Otherwise it holds the
    // save already waiting for them.
    std::optional<QCoro::Task<bool>> saving;
    if (GetParam().savedFirst) {
        saving = details(profile.id()).save();
        EXPECT_TRUE(current(profile.id()).loadingState.isLoading()) << "busy while the text is written";
        EXPECT_FALSE(runTask(details(profile.id()).save())) << "a second save meanwhile";
    }
    if (GetParam().olderLast) {
        newerText->complete(newer);
        olderText->complete(older);
    } else {
        olderText->complete(older);
        newerText->complete(newer);
    }
    // Awaits the save started earlier, or starts one now. The task can only be moved, hence
    // std::move.
    EXPECT_TRUE(runTask(saving ? std::move(*saving) : details(profile.id()).save(), 30s));

    const ProfileDetailsState after = current(profile.id());
    EXPECT_TRUE(after.loadingState.isData());
    EXPECT_EQ(after.configContent, newer);
    QFile file(configPath(profile.id()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("newer.example"));
    EXPECT_FALSE(written.contains("older.example"));
    EXPECT_EQ(toastTexts(), QStringList{"Profile updated successfully"});
}

// The four rows are every combination of the two flags.
INSTANTIATE_TEST_SUITE_P(Orders, WrittenOrderTest,
                         testing::Values(WrittenOrderCase{"OlderFirst", false, false},
                                         WrittenOrderCase{"OlderLast", true, false},
                                         WrittenOrderCase{"OlderFirstWhileSaving", false, true},
                                         WrittenOrderCase{"OlderLastWhileSaving", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileDetailsTest, AContentSetAfterAnEditWhoseTextIsStillWrittenWins) {
    const ProfileEntity profile = addProfile(kDetailsLinks);
    loaded(profile.id());
    const auto written = std::make_shared<Completion<QString>>();

    details(profile.id()).setContent(textWhen(written));
    details(profile.id()).setContent(QStringLiteral("typed"));
    // The pending text arrives last but belongs to the earlier call, so it has to be dropped.
    written->complete(QStringLiteral("edited"));

    EXPECT_EQ(current(profile.id()).configContent, "typed");
}

} // namespace
} // namespace zelno::test
