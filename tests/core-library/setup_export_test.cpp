#include "core_server_fixture.h"

#include <QCryptographicHash>
#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" char* setup(char* baseDir, char* workingDir, char* tempDir, int mode, char* listenAddress, char* secret,
                       long long flags, unsigned char debug);

namespace zelno::test {
namespace {

const std::string kSecret = std::string(50, 'a') + std::string(40, 'Z') + "0123456789";

std::string loopback(std::uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

std::string callSetup(std::string listen, std::string secret = kSecret, int mode = 3, long long flags = 0,
                      unsigned char debug = 1) {
    std::string base = "/base", working = "/working", temp = "/temp";
    return setup(base.data(), working.data(), temp.data(), mode, listen.data(), secret.data(), flags, debug);
}

struct BadSetup {
    std::string name;
    std::string listen;
    std::string secret;
    int mode;
    long long flags;
    std::string error;
    friend void PrintTo(const BadSetup& value, std::ostream* out) { *out << value.name; }
};

class BadSetupTest : public ::testing::TestWithParam<BadSetup> {};

TEST_P(BadSetupTest, ReturnsTheErrorTextWithoutTheSecret) {
    const auto& bad = GetParam();
    const auto error = callSetup(bad.listen, bad.secret, bad.mode, bad.flags);
    EXPECT_EQ(error, bad.error);
    EXPECT_EQ(error.find(bad.secret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BadSetupTest,
    ::testing::Values(BadSetup{"Mode", "127.0.0.1:17078", kSecret, 4, 0, "setup: unsupported mode 4"},
                      BadSetup{"Flags", "127.0.0.1:17078", kSecret, 3, 1, "setup: unsupported flags 1"},
                      BadSetup{"ShortSecret", "127.0.0.1:17078", kSecret.substr(1), 3, 0,
                               "setup: the secret must be 100 letters or digits"},
                      BadSetup{"SecretWithSymbol", "127.0.0.1:17078", kSecret.substr(1) + "%", 3, 0,
                               "setup: the secret must be 100 letters or digits"},
                      BadSetup{"NotLoopback", "10.1.2.3:17078", kSecret, 3, 0,
                               "setup: listen address \"10.1.2.3:17078\" is no IPv4 loopback address with a port"},
                      BadSetup{"PortZero", "127.0.0.1:0", kSecret, 3, 0,
                               "setup: listen address \"127.0.0.1:0\" is no IPv4 loopback address with a port"},
                      BadSetup{"HostName", "localhost:17078", kSecret, 3, 0,
                               "setup: listen address \"localhost:17078\" is no IPv4 loopback address with a port"}),
    [](const auto& info) { return info.param.name; });

TEST(SetupExportTest, ForcedErrorIsReturnedAsItIs) {
    setenv("QUORVEL_CORE_SETUP_ERROR", "boom", 1);
    const auto error = callSetup(loopback(corelib::CoreServer::freeLoopbackPort()));
    unsetenv("QUORVEL_CORE_SETUP_ERROR");
    EXPECT_EQ(error, "boom");
}

// The server that setup starts serves for the rest of the process, so its whole life is one test.
TEST(SetupExportTest, RefusesABusyPortThenServesOnceAndRecordsTheArguments) {
    const int busy = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(busy, 1), 0);
    getsockname(busy, reinterpret_cast<sockaddr*>(&address), &length);
    const auto busyAddress = loopback(ntohs(address.sin_port));
    EXPECT_EQ(callSetup(busyAddress), "setup: cannot listen on " + busyAddress);
    close(busy);

    const auto listen = loopback(corelib::CoreServer::freeLoopbackPort());
    ASSERT_EQ(callSetup(listen), "");
    const auto channel = grpc::CreateChannel(listen, grpc::InsecureChannelCredentials());
    hello::HelloRequest request;
    request.set_name("test");
    hello::HelloResponse response;
    ASSERT_TRUE(hello::Hello::NewStub(channel)->SayHello(deadlineContext().get(), request, &response).ok());
    EXPECT_EQ(response.message(), "Hello test");

    EXPECT_EQ(callSetup(listen, kSecret, 3, 0, 0), "");
    EXPECT_EQ(callSetup(loopback(corelib::CoreServer::freeLoopbackPort())), "setup: core already serves on " + listen);

    qstandin::Received received;
    ASSERT_TRUE(
        corelib::CoreServer::controlAt(listen)->GetReceived(deadlineContext().get(), qcommon::Empty(), &received).ok());
    const auto& setup = received.setup();
    EXPECT_EQ(setup.base_dir(), "/base");
    EXPECT_EQ(setup.working_dir(), "/working");
    EXPECT_EQ(setup.temp_dir(), "/temp");
    EXPECT_EQ(setup.mode(), 3);
    EXPECT_EQ(setup.listen_address(), listen);
    EXPECT_EQ(setup.secret_length(), 100u);
    EXPECT_TRUE(setup.secret_alphanumeric());
    EXPECT_TRUE(setup.secret_same_as_previous());
    EXPECT_EQ(
        setup.secret_sha256(),
        QCryptographicHash::hash(QByteArray::fromStdString(kSecret), QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(setup.flags(), 0);
    EXPECT_EQ(setup.debug(), 0u);
    EXPECT_EQ(received.setup().DebugString().find(kSecret), std::string::npos);
}

} // namespace
} // namespace zelno::test
