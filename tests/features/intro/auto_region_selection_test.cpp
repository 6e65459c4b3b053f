/*
 * Tests how the intro picks a region and language: first from the system's time zone signals and,
 * if those cannot be read, from a geolocation service asked over HTTP. The fixture replaces the
 * signals with a fixed source and the service with a local server, keeps preferences in a
 * temporary file and captures the log. Tests set the signals or the server's answer, run the
 * selection, then compare stored preferences, requests and log lines. Log lines matter because
 * several failures leave the same preferences as a successful fallback to region other. Time runs
 * on a virtual scheduler, so retries need no real waiting.
 */
#include "core/localization/locale_preferences.h"
#include "core/logger/log_root.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_secret_store.h"
#include "features/intro/data/intro_services.h"
#include "features/intro/data/region_signals.h"
#include "features/intro/notifier/auto_region_selection.h"
#include "features/settings/data/config_options.h"
#include "log_capture.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestHttpServer;
using Answer = TestHttpServer::Answer;

// Stored before each test as a user's own resolver, so that it shows whether a path resets the
// address or leaves it alone.
const QString kCustomDns = QStringLiteral("udp://9.9.9.9");
// Compared with the request's header byte for byte, and as the only value of that header.
const QByteArray kBrowserUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:123.0) Gecko/20100101 Firefox/123.0";

// Hands out whatever the test has put in signals_, either signals or an error text. The field is
// public so that the fixture can change it after the container has been built.
class FixedSignals final : public RegionSignalSource {
public:
    std::expected<RegionSignals, QString> read() const override { return signals_; }
    std::expected<RegionSignals, QString> signals_;
};

// Builds an answer with a JSON content type; the body need not be valid JSON, which some of the
// rows below rely on.
Answer json(QByteArray body, int status = 200) {
    return Answer{status, {{"Content-Type", "application/json"}}, std::move(body)};
}

class AutoRegionSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        // The capture is installed before preferences and container are created, and cleared at
        // the end of SetUp, so tests see only what comes after.
        LogRoot::install(logs, LoggerLevel::All);
        // Created before the container and destroyed after it, so that the scheduler is there for
        // the container's whole life.
        time = std::make_unique<VirtualScheduler>();
        const auto preferences = runTask(SharedPreferences::open(
            directory.filePath(QStringLiteral("shared_preferences.json")), std::make_shared<test::FakeSecretStore>()));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            regionSignalSourceProvider.overrideWithValue(std::static_pointer_cast<RegionSignalSource>(source)),
            geoIpServiceProvider.overrideWithValue(QUrl(server.url({}))),
        });
        // The preferences must have resolved before the next line writes through them.
        runTask(container->future(sharedPreferencesProvider));
        runTask(container->notifier(ConfigOptions::directDnsAddress).update(kCustomDns));
        logs->clear();
    }
    void TearDown() override {
        // Finished pool work may leave events for this thread, and handling those may start new
        // pool work, so waiting and processing alternate for a few rounds before the container
        // goes.
        for (int round = 0; round < 3; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        container.reset();
        time.reset();
    }

    // The offset is in minutes east of UTC: 210 is the +3:30 of Tehran, -180 is three hours
    // behind.
    void detectFrom(int offset, const char* zone, const char* locale) {
        source->signals_ = RegionSignals{offset, QString::fromUtf8(zone), QString::fromUtf8(locale)};
    }
    // The error makes the time zone path fail, which is what sends the selection on to the
    // geolocation service.
    void failDetection() { source->signals_ = std::unexpected(QStringLiteral("the system time zone is unknown")); }
    // Runs the selection itself to its end, without the once-only guard of startOnce and without
    // its closing log line.
    void select() { runTask(container->notifier(autoRegionSelectionProvider).autoSelectRegion()); }

    // This and the next two read the provider anew on each call, so they show the state after the
    // selection and not a copy from before.
    Region region() { return container->read(ConfigOptions::region); }
    AppLocale locale() { return container->read(localePreferencesProvider); }
    QString directDns() { return container->read(ConfigOptions::directDnsAddress); }
    QStringList introLines() const {
        // The leading dot stands for the one-letter level, so debug and warning lines both match
        // while lines of other loggers drop out.
        return logs->lines().filter(QRegularExpression(QStringLiteral("^. IntroPage: ")));
    }

    QTemporaryDir directory;
    // Shared with the log root, which is given this pointer in SetUp.
    std::shared_ptr<test::LogCapture> logs = std::make_shared<test::LogCapture>();
    std::unique_ptr<VirtualScheduler> time;
    // The container holds the same object through its override, so a later change of signals_
    // reaches the code under test.
    std::shared_ptr<FixedSignals> source = std::make_shared<FixedSignals>();
    TestHttpServer server;
    std::unique_ptr<ProviderContainer> container;
};

// Signals as the system would report them, and what must be stored and logged for them.
struct ZoneCase {
    int offset;
    const char* zone;
    const char* locale;
    Region region;
    AppLocale appLocale;
    const char* logLine;
};

// Adds only the parameter to the fixture, which already brings the testing::Test base.
class ByTimeZoneTest : public AutoRegionSelectionTest, public testing::WithParamInterface<ZoneCase> {};

TEST_P(ByTimeZoneTest, StoresRegionAndLanguageAndResetsTheDirectResolverWithoutAnyRequest) {
    const ZoneCase& c = GetParam();
    detectFrom(c.offset, c.zone, c.locale);
    select();
    EXPECT_EQ(region(), c.region);
    EXPECT_EQ(locale(), c.appLocale);
    // The custom address from SetUp must have given way to the default of the chosen region.
    EXPECT_EQ(directDns(), ConfigOptions::directDnsAddressFor(c.region));
    EXPECT_EQ(introLines(), QStringList{QString::fromUtf8(c.logLine)});
    // A time zone that can be read settles the matter, so the server must not have been asked.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The system language does not decide the stored one: Tehran with en_US gives Persian. "Nowhere"
// names no zone, so br has to come from the offset or the locale. In the last row fa_IR with UTC
// gives region other and English, so that locale alone does not select ir.
INSTANTIATE_TEST_SUITE_P(Cases, ByTimeZoneTest,
                         testing::Values(ZoneCase{210, "Asia/Tehran", "en_US", Region::ir, AppLocale::fa,
                                                  "D IntroPage: Timezone Region: Region.ir Locale: AppLocale.fa"},
                                         ZoneCase{270, "Asia/Kabul", "en_US", Region::af, AppLocale::fa,
                                                  "D IntroPage: Timezone Region: Region.af Locale: AppLocale.fa"},
                                         ZoneCase{480, "Asia/Shanghai", "en_US", Region::cn, AppLocale::zhCn,
                                                  "D IntroPage: Timezone Region: Region.cn Locale: AppLocale.zhCn"},
                                         ZoneCase{-180, "Nowhere", "pt_BR", Region::br, AppLocale::ptBr,
                                                  "D IntroPage: Timezone Region: Region.br Locale: AppLocale.ptBr"},
                                         ZoneCase{0, "UTC", "fa_IR", Region::other, AppLocale::en,
                                                  "D IntroPage: Timezone Region: Region.other Locale: AppLocale.en"}));

TEST_F(AutoRegionSelectionTest, TheLanguageAndRegionAreStoredForTheNextStart) {
    detectFrom(180, "Europe/Istanbul", "en_US");
    select();
    // Opens the same file as a second, separate store, so the values are read back from disk and
    // not from the container's memory.
    const auto stored = runTask(SharedPreferences::open(directory.filePath(QStringLiteral("shared_preferences.json")),
                                                        std::make_shared<test::FakeSecretStore>()));
    EXPECT_EQ(stored->getString(QStringLiteral("region")), QStringLiteral("tr"));
    EXPECT_EQ(stored->getString(QStringLiteral("locale")), QStringLiteral("tr"));
    // The reset removes the key instead of writing a default: the address stored in SetUp is gone
    // from the file.
    EXPECT_EQ(stored->getString(QStringLiteral("direct-dns-address")), std::nullopt);
}

// One answer of the service, and the last log line that tells how it was taken.
struct IpCase {
    Answer answer;
    Region region;
    AppLocale appLocale;
    const char* lastLine;
};

class ByIpTest : public AutoRegionSelectionTest, public testing::WithParamInterface<IpCase> {};

TEST_P(ByIpTest, AsksTheGeolocationServiceOnlyAfterTheTimeZoneFailed) {
    const IpCase& c = GetParam();
    failDetection();
    server.answer({c.answer});
    select();
    // One request for error answers too, such as status 404 or 203: an answer that arrived is not
    // followed by another attempt.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().constFirst();
    EXPECT_EQ(request.target, "/geoip/");
    EXPECT_EQ(request.values("User-Agent"), QList<QByteArray>{kBrowserUserAgent});
    EXPECT_EQ(region(), c.region);
    EXPECT_EQ(locale(), c.appLocale);
    // This path leaves the direct resolver alone.
    EXPECT_EQ(directDns(), kCustomDns);
    // The time zone warning comes first, then the one line for the service's answer, and nothing
    // else.
    EXPECT_EQ(introLines(),
              (QStringList{QStringLiteral("W IntroPage: Could not get the local country code based on timezone"),
                           QString::fromUtf8(c.lastLine)}));
}

// "ru" and "TR" show that the case of the code does not matter, and "DE" is a proper code without
// a region of its own. A missing or null code counts as success, while a number, an array, plain
// text or broken JSON is a failure. Region and language begin as other and English, so only the
// log line separates such a failure from the fallback. Status 203 has a message of its own, unlike
// 404.
INSTANTIATE_TEST_SUITE_P(Answers, ByIpTest,
                         testing::Values(IpCase{json(R"({"country_code": "ru", "ip": "192.0.2.1"})"), Region::ru,
                                                AppLocale::ru, "D IntroPage: Region: Region.ru Locale: AppLocale.ru"},
                                         IpCase{json(R"({"country_code": "TR"})"), Region::tr, AppLocale::tr,
                                                "D IntroPage: Region: Region.tr Locale: AppLocale.tr"},
                                         IpCase{json(R"({"country_code": "DE"})"), Region::other, AppLocale::en,
                                                "D IntroPage: Region: Region.other Locale: AppLocale.en"},
                                         // No "country_code" at all: region other and English.
                                         IpCase{json(R"({"ip": "192.0.2.1"})"), Region::other, AppLocale::en,
                                                "D IntroPage: Region: Region.other Locale: AppLocale.en"},
                                         IpCase{json(R"({"country_code": null})"), Region::other, AppLocale::en,
                                                "D IntroPage: Region: Region.other Locale: AppLocale.en"},
                                         // Failures leave region and language as they were.
                                         IpCase{json(R"({"country_code": 98})"), Region::other, AppLocale::en,
                                                "W IntroPage: Could not get the local country code from ip"},
                                         IpCase{json(R"(["IR"])"), Region::other, AppLocale::en,
                                                "W IntroPage: Could not get the local country code from ip"},
                                         IpCase{Answer{200, {{"Content-Type", "text/plain"}}, "IR"}, Region::other,
                                                AppLocale::en,
                                                "W IntroPage: Could not get the local country code from ip"},
                                         IpCase{json("{\"country_code\": ", 200), Region::other, AppLocale::en,
                                                "W IntroPage: Could not get the local country code from ip"},
                                         IpCase{json(R"({"country_code": "IR"})", 404), Region::other, AppLocale::en,
                                                "W IntroPage: Could not get the local country code from ip"},
                                         IpCase{json(R"({"country_code": "IR"})", 203), Region::other, AppLocale::en,
                                                "W IntroPage: Request failed with status: 203"}));

TEST_F(AutoRegionSelectionTest, ASilentServiceIsGivenUpAfterTwoSecondsPerAttempt) {
    failDetection();
    Answer silent;
    silent.kind = Answer::Kind::silent;
    // This single answer has to serve all four attempts, so the service stays silent to the end.
    server.answer({silent});
    const Millis elapsed =
        test::runTaskAdvancing(*time, container->notifier(autoRegionSelectionProvider).autoSelectRegion());
    // Four attempts of 2 s each, with the client's waits of 1, 2 and 3 s between them.
    EXPECT_EQ(server.requests().size(), 4);
    // Socket traffic may lag a few virtual steps behind on a loaded machine, never ahead.
    EXPECT_GE(elapsed, 14s);
    // The sum is 4 x 2 + 1 + 2 + 3 = 14 s of virtual time. The upper bound leaves less than a
    // second for lag, so a further attempt of 2 s would break it.
    EXPECT_LT(elapsed, 15s);
    EXPECT_EQ(introLines().constLast(), QStringLiteral("W IntroPage: Could not get the local country code from ip"));
    EXPECT_EQ(region(), Region::other);
}

// The provider's value is the guard: it turns true as soon as startOnce is called, before the
// selection has finished, so a second call finds it set.
TEST_F(AutoRegionSelectionTest, RunsOncePerProcessHoweverOftenThePageIsShown) {
    detectFrom(210, "Asia/Tehran", "fa_IR");
    auto& selection = container->notifier(autoRegionSelectionProvider);
    EXPECT_FALSE(container->read(autoRegionSelectionProvider));
    selection.startOnce();
    EXPECT_TRUE(container->read(autoRegionSelectionProvider));
    // Two lines mean that the run is over: the detected region, then the closing line.
    ASSERT_TRUE(test::waitUntil([&] { return introLines().size() == 2; }));
    // A language chosen by hand afterwards is not overridden by a second showing.
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::fr));
    selection.startOnce();
    // Gives a wrongly started second run the chance to show up before the language and the lines
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(locale(), AppLocale::fr);
    EXPECT_EQ(introLines(), (QStringList{QStringLiteral("D IntroPage: Timezone Region: Region.ir Locale: AppLocale.fa"),
                                         QStringLiteral("D IntroPage: Auto Region selection finished!")}));
}

// The closing line has to come even if both the time zone and the service fail, since startOnce
// logs it whatever the result.
TEST_F(AutoRegionSelectionTest, AFailedFallbackStillFinishes) {
    failDetection();
    server.answer({json("{}", 404)});
    container->notifier(autoRegionSelectionProvider).startOnce();
    // Three lines are expected: the time zone warning, the warning for the 404 answer, and the
    // closing line.
    ASSERT_TRUE(test::waitUntil([&] { return introLines().size() == 3; }));
    EXPECT_EQ(introLines().constLast(), QStringLiteral("D IntroPage: Auto Region selection finished!"));
}

} // namespace
} // namespace zelno
