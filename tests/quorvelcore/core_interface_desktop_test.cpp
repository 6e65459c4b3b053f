#include "core_service_fixture.h"
#include "quorvelcore/core_interface_desktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace zelno::test {
namespace {

const QRegularExpression kSecretForm(QStringLiteral("^[a-zA-Z0-9]{100}$"));

TEST(CoreInterfaceDesktopTest, EachSecretIsAFreshDrawOfHundredLettersOrDigits) {
    const QString first = CoreInterfaceDesktop::generateRandomPassword();
    const QString second = CoreInterfaceDesktop::generateRandomPassword();
    EXPECT_TRUE(kSecretForm.match(first).hasMatch());
    EXPECT_TRUE(kSecretForm.match(second).hasMatch());
    EXPECT_NE(first, second);
}

TEST(CoreInterfaceDesktopTest, LinkWithoutSetUpHasNoClients) {
    CoreInterfaceDesktop link(1);
    EXPECT_FALSE(link.isInitialized());
    EXPECT_TRUE(link.isSingleChannel());
    EXPECT_THROW(link.requireBgClient(), MissingCoreClientError);
    EXPECT_EQ(link.libraryDirectory(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(runTask(link.setupBackground()), CoreStatus::started());
}

using CoreSetUpTest = CoreServiceFixture;

TEST_F(CoreSetUpTest, StandaloneCoreAlreadyServingIsUsedWithoutCallingSetup) {
    QProcess standin;
    standin.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-core-standin"),
                  {QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(standin.waitForStarted(5000));
    ASSERT_TRUE(standin.waitForReadyRead(5000));
    const auto line = QString::fromUtf8(standin.readLine()).trimmed();
    const auto address = QRegularExpression(QStringLiteral(R"((127\.0\.0\.1:\d+)$)")).match(line).captured(1);
    ASSERT_FALSE(address.isEmpty()) << line.toStdString();
    port = portOf(address.toStdString());
    makeService();

    runTask(service->init());

    EXPECT_TRUE(service->coreInterface().isInitialized());
    EXPECT_TRUE(service->coreInterface().isSingleChannel());
    const auto already = printer->find(LoggerLevel::Info, QStringLiteral("core is already started!"));
    ASSERT_EQ(already.size(), 1u);
    EXPECT_EQ(already[0].loggerName, "CoreInterfaceDesktop");
    EXPECT_EQ(printer->find(LoggerLevel::Info, QStringLiteral("Quorvel-core setup done")).size(), 1u);
    const auto received = receivedAt(address.toStdString());
    EXPECT_FALSE(received.has_setup());
    EXPECT_EQ(received.last_hello().name(), "test");
    EXPECT_EQ(bumps, (std::vector<int>{1}));

    dropService();
    standin.terminate();
    EXPECT_TRUE(standin.waitForFinished(5000));
}

// The library stays loaded and its core keeps serving for the rest of the process, so one test walks through the
// load's failure, the core's refusal and the successful set-up in turn.
TEST_F(CoreSetUpTest, LibrarySetUpFailsWithoutTheFileReportsTheCoresErrorAndThenSucceeds) {
    port = standin::StandinServer::freeLoopbackPort();
    QTemporaryDir emptyFolder;
    makeService(emptyFolder.path());
    const auto missing = runTask(service->setup());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().contains(emptyFolder.filePath(QStringLiteral("libquorvel-core.so"))))
        << missing.error().toStdString();
    EXPECT_FALSE(service->coreInterface().isInitialized());
    EXPECT_EQ(printer
                  ->find(LoggerLevel::Debug, QStringLiteral("quorvel-core native libs path: \"") +
                                                 emptyFolder.filePath(QStringLiteral("libquorvel-core.so")) + u'"')
                  .size(),
              1u);

    makeService();
    qputenv("QSTANDIN_SETUP_ERROR", "boom");
    runTask(service->init());
    qunsetenv("QSTANDIN_SETUP_ERROR");
    EXPECT_EQ(toast->shown, QStringList{"boom"});
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("boom")).size(), 1u);
    EXPECT_FALSE(service->coreInterface().isInitialized());
    EXPECT_TRUE(bumps.empty());

    // Two set-ups at once: the second waits for the first and then finds its core.
    auto first = service->init();
    auto second = service->setup();
    runTask(std::move(first));
    EXPECT_TRUE(runTask(std::move(second)));
    ASSERT_TRUE(service->coreInterface().isInitialized());
    EXPECT_EQ(bumps, (std::vector<int>{1}));
    EXPECT_EQ(printer->find(LoggerLevel::Info, QStringLiteral("core is already started!")).size(), 1u);

    const auto setup = receivedAt("127.0.0.1:" + std::to_string(port)).setup();
    // The refused call and the successful one.
    EXPECT_EQ(setup.calls(), 2u);
    EXPECT_EQ(setup.base_dir(), directories.baseDir.toStdString());
    EXPECT_EQ(setup.working_dir(), directories.workingDir.toStdString());
    EXPECT_EQ(setup.temp_dir(), directories.tempDir.toStdString());
    EXPECT_EQ(setup.mode(), 3);
    EXPECT_EQ(setup.listen_address(), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(setup.secret_length(), 100u);
    EXPECT_TRUE(setup.secret_alphanumeric());
    EXPECT_TRUE(setup.secret_same_as_previous());
    EXPECT_EQ(setup.flags(), 0);
    EXPECT_EQ(setup.debug(), 1u);
}

} // namespace
} // namespace zelno::test
