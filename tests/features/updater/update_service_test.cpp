/*
 * Follows an update check from the version comparison up to the offer on a page. The first suites
 * test the separate steps on tables: comparing versions, reading the manifest and deciding whether
 * it makes an offer. UpdateCheckTest then joins them: a local HTTP server answers with a manifest,
 * the service fetches it, and a recording prompt keeps what it was asked to show. Whatever goes
 * wrong on that path must end in silence, not in an error. The last tests cover the manifest's
 * address and the notifier, whose check reports that checking is disabled.
 */
#include "core/app_info/service_site.h"
#include "core/logger/log_root.h"
#include "features/updater/data/update_service.h"
#include "features/updater/notifier/app_update_notifier.h"
#include "log_capture.h"
#include "test_http_server.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestHttpServer;
using Answer = TestHttpServer::Answer;

// The version the offer and check tests treat as installed; the tables place their versions just
// above, at or below it.
const QString kInstalled = QStringLiteral("1.2.0");

struct NewerCase {
    const char* latest;
    const char* current;
    bool newer;
};

class IsNewerTest : public testing::TestWithParam<NewerCase> {};

TEST_P(IsNewerTest, ComparesDottedNumbersAndFallsBackToTheTexts) {
    const NewerCase& c = GetParam();
    EXPECT_EQ(UpdateService::isNewer(QString::fromUtf8(c.latest), QString::fromUtf8(c.current)), c.newer)
        << c.latest << " against " << c.current;
}

// Parts compare as numbers, so 1.2.10 beats 1.2.9 although it sorts lower as text, and a missing
// part counts as zero, so 1.2 equals 1.2.0. As soon as one side is not all numbers the whole texts
// count, build number included: "1.2.0-beta+9" differs from "1.2.0-beta" and is newer. The numbers
// can still veto that: 1.2.9-rc1 loses to 1.2.10 because 9 is below 10.
INSTANTIATE_TEST_SUITE_P(Cases, IsNewerTest,
                         testing::Values(NewerCase{"1.2.10", "1.2.9", true}, NewerCase{"1.2.9", "1.2.10", false},
                                         NewerCase{"1.2", "1.2.0", false}, NewerCase{"1.2.0.1", "1.2", true},
                                         NewerCase{"2", "1.9.9", true}, NewerCase{"1.2.0", "1.2.0", false},
                                         NewerCase{" 1.2.1 ", "1.2.0", true}, NewerCase{"1.1.9", "1.2.0", false},
                                         // The build number after "+" is ignored.
                                         NewerCase{"2.0.0+5", "2.0.0+7", false}, NewerCase{"2.0.1+1", "2.0.0+7", true},
                                         // Not all numbers: newer when the texts differ...
                                         NewerCase{"1.3.0-beta", "1.2.0", true}, NewerCase{"1.2.0-beta", "1.2.0", true},
                                         NewerCase{"1.3.0", "1.3.0-beta", true}, NewerCase{"v1.3.0", "1.2.0", true},
                                         NewerCase{"1.2.0-beta", "1.2.0-beta", false},
                                         NewerCase{"1.2.0-beta+9", "1.2.0-beta", true},
                                         // ...but never a version whose numbers are lower than the installed one's.
                                         NewerCase{"1.2.0-beta", "1.3.0", false},
                                         NewerCase{"1.2.9-rc1", "1.2.10", false}));

// No manifest means the JSON was refused. That differs from an empty manifest, which was accepted
// but had nothing in its fields.
struct ManifestCase {
    const char* json;
    std::optional<UpdateManifest> manifest;
};

class ManifestTest : public testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestTest, TrimsTextsAndRefusesOtherKinds) {
    const ManifestCase& c = GetParam();
    EXPECT_EQ(UpdateManifest::fromJson(nlohmann::json::parse(c.json)), c.manifest) << c.json;
}

// Missing and null fields both leave an empty text. A known field of another kind refuses the
// whole manifest, even when the other fields are good, while an unknown field such as "extra" is
// ignored whatever its kind. The top level must be an object.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestTest,
    testing::Values(ManifestCase{R"({"latest_version": " 1.3.0 ", "download_url": "https://h/x.exe\n",
                         "release_notes": "  Faster start\n", "extra": 1})",
                                 UpdateManifest{QStringLiteral("1.3.0"), QStringLiteral("https://h/x.exe"),
                                                QStringLiteral("Faster start")}},
                    ManifestCase{R"({})", UpdateManifest{}},
                    ManifestCase{R"({"latest_version": null, "download_url": null, "release_notes": null})",
                                 UpdateManifest{}},
                    ManifestCase{R"({"latest_version": 1.3, "download_url": "https://h/x"})", std::nullopt},
                    ManifestCase{R"({"latest_version": "1.3.0", "download_url": ["https://h/x"]})", std::nullopt},
                    ManifestCase{R"({"latest_version": "1.3.0", "download_url": "https://h/x", "release_notes": {}})",
                                 std::nullopt},
                    ManifestCase{R"(["1.3.0"])", std::nullopt}, ManifestCase{R"("1.3.0")", std::nullopt}));

struct OfferCase {
    const char* version;
    const char* link;
    bool offered;
};

class OfferTest : public testing::TestWithParam<OfferCase> {};

TEST_P(OfferTest, OffersOnlyANewerVersionWithAnHttpsLink) {
    const OfferCase& c = GetParam();
    const UpdateManifest manifest{QString::fromUtf8(c.version), QString::fromUtf8(c.link), QString()};
    EXPECT_EQ(UpdateService::offerFrom(manifest, kInstalled).has_value(), c.offered) << c.version << " " << c.link;
}

INSTANTIATE_TEST_SUITE_P(Cases, OfferTest,
                         testing::Values(OfferCase{"1.3.0", "https://zelnovpn.com/download/ZelnoVPN-1.3.0.exe", true},
                                         OfferCase{"1.3.0", "HTTPS://zelnovpn.com/d", true},
                                         OfferCase{"1.3.0", "", false}, OfferCase{"", "https://zelnovpn.com/d", false},
                                         OfferCase{"1.2.0", "https://zelnovpn.com/d", false},
                                         OfferCase{"1.1.0", "https://zelnovpn.com/d", false},
                                         OfferCase{"1.3.0", "http://zelnovpn.com/d", false},
                                         OfferCase{"1.3.0", "file:///usr/bin/xterm", false},
                                         OfferCase{"1.3.0", "zelno://import/https://h/sub", false},
                                         OfferCase{"1.3.0", "https:///no-host", false},
                                         OfferCase{"1.3.0", "https://", false}));

// Plays the page an offer would appear on. It can claim to be gone through `shown`, and it stores
// each offer instead of displaying it.
class RecordingPrompt final : public UpdatePrompt {
public:
    bool isShown() const override { return shown; }
    QCoro::Task<> showUpdate(UpdateManifest update) override {
        offers.push_back(std::move(update));
        co_return;
    }

    bool shown = true;
    std::vector<UpdateManifest> offers;
};

Answer json(QByteArray body, int status = 200) {
    return Answer{status, {{"Content-Type", "application/json"}}, std::move(body)};
}

class UpdateCheckTest : public testing::Test {
protected:
    // Runs one whole check and returns what the prompt was asked to show. The answer is queued and
    // the page's state set before the service starts, and runTask() finishes the check before the
    // local service goes out of scope. Offers gather in the prompt, so a second call within one
    // test would return the first one's offers as well.
    std::vector<UpdateManifest> check(Answer answer, bool pageShown = true) {
        server.answer({std::move(answer)});
        prompt->shown = pageShown;
        const UpdateService service(QUrl(server.url(QStringLiteral("/updates/version.json"))), kInstalled);
        runTask(service.checkForUpdates(prompt));
        return prompt->offers;
    }

    TestHttpServer server;
    std::shared_ptr<RecordingPrompt> prompt = std::make_shared<RecordingPrompt>();
};

// An acceptable manifest: the white space around the link and the notes tests the trimming. The
// silent cases reuse it, so there the silence can come only from the content type, the status or
// the page.
const QByteArray kNewer =
    R"({"latest_version": "1.3.0+12", "download_url": " https://zelnovpn.com/d/1.3.0 ", "release_notes": " Fixes "})";

TEST_F(UpdateCheckTest, ANewerVersionIsOfferedOnThePageWithTrimmedTexts) {
    // The build number plays no part in comparing, yet it stays in the version that is offered.
    EXPECT_EQ(check(json(kNewer)),
              (std::vector<UpdateManifest>{{QStringLiteral("1.3.0+12"), QStringLiteral("https://zelnovpn.com/d/1.3.0"),
                                            QStringLiteral("Fixes")}}));
    // Asserted, because constFirst() needs a request to return.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().constFirst();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/updates/version.json");
    // A plain request: not the app's user agent, nothing else of ours.
    EXPECT_FALSE(request.values("User-Agent").join().contains("ZelnoVPN"));
    EXPECT_FALSE(request.has("authorization"));
}

TEST_F(UpdateCheckTest, AWhiteSpaceOnlyNoteGivesAnOfferWithoutNotes) {
    const auto offers =
        check(json(R"({"latest_version": "1.3.0", "download_url": "https://h/d", "release_notes": " \n "})"));
    // Notes are optional: blank ones are trimmed to nothing without costing the offer.
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_TRUE(offers.front().releaseNotes.isEmpty());
}

struct SilentCase {
    // Printed when a case fails. It is not part of the test's name, so it may hold spaces.
    const char* name;
    Answer answer;
    // Set to false only for the page that was left.
    bool pageShown = true;
};

// Takes check() and the server from the plain fixture and adds the parameter, which TEST_P needs.
class SilentCheckTest : public UpdateCheckTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(SilentCheckTest, ShowsNothing) {
    const SilentCase& c = GetParam();
    EXPECT_TRUE(check(c.answer, c.pageShown).empty()) << c.name;
    // Exactly one request: a failed check is not repeated, and a page that is gone does not stop
    // the request from being sent.
    EXPECT_EQ(server.requests().size(), 1);
}

// Version 9.0.0 is far above the installed one, so in the cases that use it the version cannot be
// why nothing is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, SilentCheckTest,
    testing::Values(
        SilentCase{"no link", json(R"({"latest_version": "9.0.0"})")},
        SilentCase{"empty link", json(R"({"latest_version": "9.0.0", "download_url": "  "})")},
        SilentCase{"no version", json(R"({"download_url": "https://h/d"})")},
        SilentCase{"same version", json(R"({"latest_version": "1.2.0", "download_url": "https://h/d"})")},
        SilentCase{"older version", json(R"({"latest_version": "1.1.9", "download_url": "https://h/d"})")},
        SilentCase{"version of another kind", json(R"({"latest_version": 9, "download_url": "https://h/d"})")},
        SilentCase{"notes of another kind",
                   json(R"({"latest_version": "9.0.0", "download_url": "https://h/d", "release_notes": 1})")},
        SilentCase{"plain http link", json(R"({"latest_version": "9.0.0", "download_url": "http://h/d"})")},
        SilentCase{"file link", json(R"({"latest_version": "9.0.0", "download_url": "file:///bin/sh"})")},
        SilentCase{"not an object", json(R"(["9.0.0"])")}, SilentCase{"broken JSON", json(R"({"latest_version":)")},
        SilentCase{"not declared as JSON", Answer{200, {{"Content-Type", "text/plain"}}, kNewer}},
        SilentCase{"error status", json(kNewer, 404)}, SilentCase{"page left meanwhile", json(kNewer), false}));

TEST_F(UpdateCheckTest, ASilentServerEndsTheCheckAfterFiveSeconds) {
    VirtualScheduler time;
    Answer silent;
    // The server takes the request, which is counted below, but sends no reply.
    silent.kind = Answer::Kind::silent;
    server.answer({silent});
    const UpdateService service(QUrl(server.url(QStringLiteral("/updates/version.json"))), kInstalled);
    // The elapsed time is measured on the virtual scheduler as it is moved forward, so the test
    // need not last five real seconds. The lower bound catches a check that gives up early, the
    // upper one a limit that was raised.
    const Millis elapsed = test::runTaskAdvancing(time, service.checkForUpdates(prompt));
    EXPECT_GE(elapsed, 5s);
    EXPECT_LT(elapsed, 5500ms);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(prompt->offers.empty());
}

TEST(UpdateServiceProviderTest, ReadsTheManifestUnderTheServiceSiteForThisBuildsVersion) {
    ProviderContainer container(
        {serviceSiteProvider.overrideWithValue(QUrl(QStringLiteral("https://updates.example.org")))});
    // Only the site is overridden, so the path after it is the provider's own.
    EXPECT_EQ(container.read(updateServiceProvider)->manifestUrl(),
              QUrl(QStringLiteral("https://updates.example.org/updates/version.json")));
}

TEST(AppUpdateNotifierTest, ACheckOnlyRecordsThatCheckingIsDisabled) {
    auto logs = std::make_shared<test::LogCapture>();
    // The capture is installed before the container exists, so it would also hold anything logged
    // while the notifier is built or read; the comparison of the complete list below rules such
    // lines out.
    LogRoot::install(logs, LoggerLevel::All);
    ProviderContainer container;
    EXPECT_EQ(container.read(appUpdateNotifierProvider), AppUpdateState::initial);
    EXPECT_EQ(container.notifier(appUpdateNotifierProvider).check(), AppUpdateState::disabled);
    EXPECT_EQ(container.read(appUpdateNotifierProvider), AppUpdateState::disabled);
    EXPECT_EQ(logs->lines(), QStringList{QStringLiteral("D AppUpdateNotifier: update check disabled")});
    EXPECT_EQ(textOf(AppUpdateState::initial), QStringLiteral("AppUpdateState.initial()"));
    EXPECT_EQ(textOf(AppUpdateState::disabled), QStringLiteral("AppUpdateState.disabled()"));
}

} // namespace
} // namespace zelno
