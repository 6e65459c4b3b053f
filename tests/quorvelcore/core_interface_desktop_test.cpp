#include "core/model/grpc_error.h"
#include "core_service_fixture.h"
#include "foreign_core.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/hello_client.h"
#include "quorvelcore/loopback_listener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <unistd.h>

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

// A core that is not running is an answer of the probe, not its failure; the plain call still fails with the status.
TEST_F(CoreSetUpTest, TheProbeAnswersWhetherACoreServesAndOnlyThePlainCallFails) {
    startCoreServer();
    const std::string serving = server->address();
    hello::HelloRequest request;
    request.set_name("test");
    EXPECT_TRUE(
        runTask(HelloClient(grpc::CreateChannel(serving, grpc::InsecureChannelCredentials())).answers(request)));

    server.reset();
    HelloClient gone(grpc::CreateChannel(serving, grpc::InsecureChannelCredentials()));
    EXPECT_FALSE(runTask(gone.answers(request)));
    try {
        runTask(gone.sayHello(request));
        ADD_FAILURE() << "no error";
    } catch (const GrpcError& error) {
        EXPECT_TRUE(error.isUnavailable());
    }
}

TEST_F(CoreSetUpTest, StandaloneCoreAlreadyServingIsUsedWithoutCallingSetup) {
    QProcess standalone;
    standalone.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-core-standalone"),
                     {QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(standalone.waitForStarted(5000));
    ASSERT_TRUE(standalone.waitForReadyRead(5000));
    const auto line = QString::fromUtf8(standalone.readLine()).trimmed();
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
    standalone.terminate();
    EXPECT_TRUE(standalone.waitForFinished(5000));
}

TEST(LoopbackListenerTest, OurOwnListenerIsOurs) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    EXPECT_EQ(loopbackListenerOwner(listener.serverPort()), ::geteuid());
}

// Whatever address form another user's program listens on for loopback connections to the core's port, the app
// neither sends it anything nor takes it for its core, and says why.
TEST_F(CoreSetUpTest, AListenerOfAnotherUserIsRefusedOnEveryAddressFormThatTakesLoopback) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user takes the superuser";
    for (const char* host : {"127.0.0.1", "0.0.0.0", "::", "::ffff:127.0.0.1", "::ffff:0.0.0.0"}) {
        ForeignListener foreign(host, 0);
        ASSERT_TRUE(foreign.listening()) << host;
        port = foreign.port();
        makeService();

        runTask(service->init());

        const QString reason = QStringLiteral("the core's port ") + QString::number(port) +
                               QStringLiteral(" is taken by a program of another user");
        EXPECT_FALSE(service->coreInterface().isInitialized()) << host;
        EXPECT_EQ(toast->shown, QStringList{reason}) << host;
        EXPECT_TRUE(printer->find(LoggerLevel::Info, QStringLiteral("core is already started!")).empty()) << host;
        // Adding a profile sets the core up again and fails with the same reason.
        const auto parsed = runTask(service->validateConfigByPath(folder.filePath(QStringLiteral("working/1.json")),
                                                                  folder.filePath(QStringLiteral("temp/1"))));
        ASSERT_FALSE(parsed) << host;
        EXPECT_EQ(parsed.error(), reason) << host;
        dropService();
    }
}

// The kernel names who accepted a connection, whatever address form the server listens on.
TEST(LoopbackListenerTest, TheServerEndOfAConnectionNamesWhoAcceptedIt) {
    auto own = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
    ASSERT_TRUE(own) << own.error();
    EXPECT_EQ(loopbackServerOwner(quint16(portOf((*own)->address())), std::chrono::seconds(2)), ::geteuid());
    EXPECT_EQ(loopbackServerOwner(corelib::CoreServer::freeLoopbackPort(), std::chrono::seconds(2)), std::nullopt);
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user takes the superuser";
    ForeignListener foreign("::ffff:0.0.0.0", 0);
    ASSERT_TRUE(foreign.listening());
    EXPECT_EQ(loopbackServerOwner(foreign.port(), std::chrono::seconds(2)), kNobody);
}

// A core another user serves on the port before the app starts is never talked to: nothing it could learn or do
// reaches it, and the user is told why the core is missing.
TEST_F(CoreSetUpTest, ACoreOfAnotherUserOnThePortIsRefusedWithTheReason) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user takes the superuser";
    NobodyReachableCore copy;
    QProcess foreign;
    const auto address = startCoreAsNobody(foreign, copy);
    ASSERT_FALSE(address.isEmpty()) << foreign.readAllStandardError().toStdString();
    port = portOf(address.toStdString());
    ASSERT_EQ(loopbackListenerOwner(quint16(port)), 65534u);
    makeService();

    runTask(service->init());

    const QString reason = QStringLiteral("the core's port ") + QString::number(port) +
                           QStringLiteral(" is taken by a program of another user");
    EXPECT_FALSE(service->coreInterface().isInitialized());
    EXPECT_EQ(printer->find(LoggerLevel::Error, reason).size(), 1u);
    EXPECT_EQ(toast->shown, QStringList{reason});
    EXPECT_TRUE(printer->find(LoggerLevel::Info, QStringLiteral("core is already started!")).empty());

    dropService();
    foreign.terminate();
    EXPECT_TRUE(foreign.waitForFinished(5000));
}

// The library stays loaded and its core keeps serving for the rest of the process, so one test walks through the
// load's failure, the core's refusal and the successful set-up in turn.
TEST_F(CoreSetUpTest, LibrarySetUpFailsWithoutTheFileReportsTheCoresErrorAndThenSucceeds) {
    port = corelib::CoreServer::freeLoopbackPort();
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
    qputenv("QUORVEL_CORE_SETUP_ERROR", "boom");
    runTask(service->init());
    qunsetenv("QUORVEL_CORE_SETUP_ERROR");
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

    // A later set-up in this run for another data folder finds the core serving and hands it that folder, so a
    // profile added there is parsed and written there; one for the same folder again makes no call.
    QTemporaryDir otherFolder;
    directories =
        AppDirectoriesRecord{otherFolder.filePath(QStringLiteral("base")), otherFolder.filePath(QStringLiteral("temp")),
                             otherFolder.filePath(QStringLiteral("working"))};
    ASSERT_TRUE(QDir().mkpath(directories.workingDir));
    makeService();
    ASSERT_TRUE(runTask(service->setup()));
    makeService();
    ASSERT_TRUE(runTask(service->setup()));
    const auto moved = receivedAt("127.0.0.1:" + std::to_string(port)).setup();
    EXPECT_EQ(moved.calls(), 3u);
    EXPECT_EQ(moved.base_dir(), directories.baseDir.toStdString());
    const QString profile = otherFolder.filePath(QStringLiteral("working/1.tmp"));
    QFile profileFile(profile);
    ASSERT_TRUE(profileFile.open(QIODevice::WriteOnly));
    profileFile.write("vless://id@one.example:443#One\n");
    profileFile.close();
    const QString config = otherFolder.filePath(QStringLiteral("working/1.json"));
    const auto parsed = runTask(service->validateConfigByPath(config, profile));
    EXPECT_TRUE(parsed) << parsed.error().toStdString();
    EXPECT_TRUE(QFile::exists(config));
}

// Names the file a child run writes what its core recorded to; see SecretDiffersBetweenRuns.
constexpr char kChildReportVariable[] = "ZELNO_CHILD_SETUP_REPORT";

// Runs only as a child of SecretDiffersBetweenRuns: a run of its own, which loads the library and sets its core up.
TEST_F(CoreSetUpTest, ChildRunSetsUpThroughTheLibrary) {
    const QString report = qEnvironmentVariable(kChildReportVariable);
    if (report.isEmpty())
        GTEST_SKIP() << "runs only as a child of SecretDiffersBetweenRuns";
    port = corelib::CoreServer::freeLoopbackPort();
    makeService();
    runTask(service->init());
    ASSERT_TRUE(service->coreInterface().isInitialized());
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(receivedAt("127.0.0.1:" + std::to_string(port)).setup().SerializeAsString()));
}

// Every run draws its own secret: two runs of the client, each in a process of its own, set up two cores.
TEST(CoreSetUpAcrossRuns, SecretDiffersBetweenRuns) {
    QTemporaryDir reports;
    ASSERT_TRUE(reports.isValid());
    std::vector<qstandin::SetupRecord> records;
    for (int run = 0; run < 2; ++run) {
        const QString report = reports.filePath(QStringLiteral("run-%1").arg(run));
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildReportVariable), report);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CoreSetUpTest.ChildRunSetsUpThroughTheLibrary")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(records.emplace_back().ParseFromString(file.readAll().toStdString()));
    }
    for (const auto& record : records) {
        EXPECT_EQ(record.calls(), 1u);
        EXPECT_EQ(record.mode(), 3);
        EXPECT_EQ(record.flags(), 0);
        EXPECT_EQ(record.secret_length(), 100u);
        EXPECT_TRUE(record.secret_alphanumeric());
        EXPECT_EQ(record.secret_sha256().size(), 64u);
    }
    EXPECT_NE(records[0].secret_sha256(), records[1].secret_sha256());
}

} // namespace
} // namespace zelno::test
