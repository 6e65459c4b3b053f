#include "core_server_fixture.h"
#include "foreign_core.h"

#include <QProcess>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelno::test {
namespace {

sockaddr_in loopbackAt(const char* host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host, &address.sin_addr);
    return address;
}

// A core serves only its own user: the connection of a client of another user is closed before any method runs, so
// every call fails with UNAVAILABLE, the test-only control service's too. Here the core runs as nobody and the test,
// as root, is the other user; the core of the test's own user answers the same calls.
TEST(ForeignUserTest, ACoreRefusesTheCallsOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the core as another user takes the superuser";
    NobodyReachableCore copy;
    QProcess foreign;
    const auto foreignAddress = startCoreAsNobody(foreign, copy).toStdString();
    ASSERT_FALSE(foreignAddress.empty()) << foreign.readAllStandardError().toStdString();
    auto own = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
    ASSERT_TRUE(own) << own.error();

    struct Answers {
        grpc::StatusCode hello;
        grpc::StatusCode parse;
        grpc::StatusCode control;
    };
    const auto ask = [](const std::string& address) {
        const auto channel = grpc::CreateChannel(address, grpc::InsecureChannelCredentials());
        hello::HelloRequest helloRequest;
        hello::HelloResponse helloResponse;
        qcore::ParseRequest parseRequest;
        parseRequest.set_configpath("/nonexistent/config.json");
        qcore::ParseResponse parseResponse;
        qstandin::Received received;
        return Answers{
            hello::Hello::NewStub(channel)
                ->SayHello(deadlineContext().get(), helloRequest, &helloResponse)
                .error_code(),
            qcore::Core::NewStub(channel)->Parse(deadlineContext().get(), parseRequest, &parseResponse).error_code(),
            corelib::CoreServer::controlAt(address)->GetReceived(deadlineContext().get(), {}, &received).error_code(),
        };
    };
    const auto refused = ask(foreignAddress);
    EXPECT_EQ(refused.hello, grpc::StatusCode::UNAVAILABLE);
    EXPECT_EQ(refused.parse, grpc::StatusCode::UNAVAILABLE);
    EXPECT_EQ(refused.control, grpc::StatusCode::UNAVAILABLE);
    const auto served = ask((*own)->address());
    EXPECT_EQ(served.hello, grpc::StatusCode::OK);
    EXPECT_EQ(served.parse, grpc::StatusCode::OK);
    EXPECT_EQ(served.control, grpc::StatusCode::OK);

    foreign.terminate();
    EXPECT_TRUE(foreign.waitForFinished(5000));
}

// Another user's flood of connections to the core's port costs one question to the kernel per connection, about that
// connection's one socket: the user's own call right after it is answered at once.
TEST(ForeignUserTest, AFloodOfAnotherUsersConnectionsDoesNotDelayTheUsersCall) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user takes the superuser";
    auto own = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
    ASSERT_TRUE(own) << own.error();
    const auto target = loopbackAt(
        "127.0.0.1", static_cast<std::uint16_t>(std::stoi((*own)->address().substr((*own)->address().rfind(':') + 1))));
    constexpr int kConnections = 3000;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t flood = fork();
    ASSERT_GE(flood, 0);
    if (flood == 0) {
        // Only async-signal-safe calls here; the connections stay open until the test ends this process.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, kConnections + 64));
        setrlimit(RLIMIT_NOFILE, &files);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        int opened = 0;
        for (; opened < kConnections; ++opened) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
                break;
        }
        (void)!write(ready[1], &opened, sizeof(opened));
        pause();
        _exit(0);
    }
    close(ready[1]);
    int opened = 0;
    pollfd watched{ready[0], POLLIN, 0};
    const bool flooded = poll(&watched, 1, 30000) == 1 && read(ready[0], &opened, sizeof(opened)) == sizeof(opened);
    close(ready[0]);

    const auto channel = grpc::CreateChannel((*own)->address(), grpc::InsecureChannelCredentials());
    hello::HelloRequest request;
    request.set_name("own");
    hello::HelloResponse response;
    // Far below what one reading per connection took, with room for a loaded machine under the sanitizers.
    const auto status =
        hello::Hello::NewStub(channel)->SayHello(deadlineContext(std::chrono::seconds(8)).get(), request, &response);
    kill(flood, SIGKILL);
    waitpid(flood, nullptr, 0);

    ASSERT_TRUE(flooded);
    EXPECT_GE(opened, 1000);
    EXPECT_TRUE(status.ok()) << status.error_message();
}

} // namespace
} // namespace zelno::test
