#include "core/links/uri_utils.h"
#include "core/logger/log_root.h"
#include "core/logger/logger_controller.h"
#include "fakes/fake_url_launcher.h"

#include <gtest/gtest.h>

using namespace zelno;

namespace {

class RecordingPrinter final : public LogPrinter {
public:
    void onLog(const LogRecord& record) override { records.push_back(record); }
    std::vector<LogRecord> records;
};

struct LaunchCase {
    const char* name;
    bool launchable;
    bool opens;
    bool throws;
    bool expected;
    std::vector<std::pair<LoggerLevel, QString>> lines;
};

class LinksUriUtilsLog : public testing::Test {
protected:
    void SetUp() override { LogRoot::install(printer, LoggerLevel::All); }
    void TearDown() override { LoggerController::preInit(); }

    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
};

class LinksUriUtils : public LinksUriUtilsLog, public testing::WithParamInterface<LaunchCase> {};

TEST_P(LinksUriUtils, AnswersFalseInsteadOfFailing) {
    test::FakeUrlLauncher launcher;
    launcher.launchable = GetParam().launchable;
    launcher.opens = GetParam().opens;
    if (GetParam().throws)
        launcher.failure.emplace("no handler");
    const QUrl uri(QStringLiteral("https://example.com/renew?account=42"));

    EXPECT_EQ(UriUtils::tryLaunch(launcher, uri), GetParam().expected);

    std::vector<std::pair<LoggerLevel, QString>> lines;
    for (const auto& record : printer->records) {
        EXPECT_EQ(record.loggerName, "UriUtils");
        lines.emplace_back(record.level, record.message);
    }
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(launcher.launched.size(), GetParam().launchable && !GetParam().throws ? 1 : 0);
}

const QString kLaunching = QStringLiteral("launching [https://example.com/renew?***]");

INSTANTIATE_TEST_SUITE_P(
    Links, LinksUriUtils,
    testing::Values(LaunchCase{"Opened", true, true, false, true, {{LoggerLevel::Debug, kLaunching}}},
                    LaunchCase{"PlatformRefused", true, false, false, false, {{LoggerLevel::Debug, kLaunching}}},
                    LaunchCase{"NoHandler",
                               false,
                               true,
                               false,
                               false,
                               {{LoggerLevel::Debug, kLaunching},
                                {LoggerLevel::Warning, "can't launch [https://example.com/renew?***]"}}},
                    LaunchCase{"Error",
                               true,
                               true,
                               true,
                               false,
                               {{LoggerLevel::Debug, kLaunching},
                                {LoggerLevel::Warning, "error launching [https://example.com/renew?***]"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinksUriUtilsLog, ErrorLineCarriesTheError) {
    test::FakeUrlLauncher launcher;
    launcher.failure.emplace("no handler");
    UriUtils::tryShareOrLaunchFile(launcher, QUrl(QStringLiteral("file:///tmp/logs")));
    ASSERT_EQ(printer->records.size(), 2u);
    EXPECT_EQ(printer->records[0].message, "launching [file:///tmp/logs]");
    EXPECT_EQ(printer->records[1].error, "no handler");
}

} // namespace
