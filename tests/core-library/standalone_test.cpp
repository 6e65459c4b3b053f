#include "core_server_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace zelno::test {
namespace {

TEST(StandaloneTest, ExecutableServesUntilTerminatedWithoutAnySetup) {
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + "/quorvel-core-standalone", {"127.0.0.1:0"});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(process.waitForReadyRead(5000));
    const auto line = QString::fromUtf8(process.readLine()).trimmed();
    const auto match = QRegularExpression(R"(^quorvel-core-standalone serving on (127\.0\.0\.1:\d+)$)").match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    const auto address = match.captured(1).toStdString();

    hello::HelloRequest request;
    request.set_name("test");
    hello::HelloResponse response;
    const auto channel = grpc::CreateChannel(address, grpc::InsecureChannelCredentials());
    EXPECT_TRUE(hello::Hello::NewStub(channel)->SayHello(deadlineContext().get(), request, &response).ok());
    qstandin::Received received;
    ASSERT_TRUE(corelib::CoreServer::controlAt(address)->GetReceived(deadlineContext().get(), {}, &received).ok());
    EXPECT_FALSE(received.has_setup());

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(StandaloneTest, ExecutableRefusesAnAddressOutsideLoopback) {
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + "/quorvel-core-standalone", {"0.0.0.0:17078"});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().trimmed(),
              R"(listen address "0.0.0.0:17078" is no IPv4 loopback address with a port)");
}

} // namespace
} // namespace zelno::test
