#include "core_service_fixture.h"
#include "quorvelcore/hello_client.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

namespace zelno::test {
namespace {

// Accepts connections on a loopback port and drops each as soon as the call's first bytes arrive.
class VanishingCore final {
public:
    VanishingCore() {
        m_listener.listen(QHostAddress::LocalHost);
        QObject::connect(&m_listener, &QTcpServer::newConnection, [this] {
            while (auto* connection = m_listener.nextPendingConnection()) {
                QObject::connect(connection, &QTcpSocket::readyRead, connection, [connection] {
                    connection->abort();
                    connection->deleteLater();
                });
            }
        });
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(m_listener.serverPort()); }

private:
    QTcpServer m_listener;
};

// Asks once on a channel of its own that only the call keeps, and takes the answer the moment it is posted: the UI
// thread spins instead of sleeping, so it lets go of the call while gRPC's thread may still be finishing its part.
std::optional<bool> probeOnce(const std::string& address) {
    hello::HelloRequest request;
    request.set_name("test");
    auto asking = HelloClient(grpc::CreateChannel(address, grpc::InsecureChannelCredentials())).answers(request);
    auto answer = std::make_shared<std::optional<bool>>();
    [](QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        *out = co_await std::move(task);
    }(std::move(asking), answer);
    // Only catches a hang; a refused or dropped connection answers in milliseconds.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!*answer && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return *answer;
}

using GrpcCallLifetimeTest = CoreServiceFixture;

// Each probe's channel is released with its call. No core, a core that answers late and a core that goes away
// mid-call, in turn, many times: a call, its context or its channel released on gRPC's own thread would show here.
TEST_F(GrpcCallLifetimeTest, ProbesAgainstMissingLateAndVanishingCoresEndCleanly) {
    startCoreServer();
    script("SayHello", [](qstandin::Outcome& outcome) {
        outcome.set_times(0);
        outcome.set_delay_ms(5);
    });
    const std::string none = "127.0.0.1:" + std::to_string(corelib::CoreServer::freeLoopbackPort());
    VanishingCore vanishing;
    const std::vector<std::pair<std::string, bool>> cores{
        {none, false}, {server->address(), true}, {vanishing.address(), false}};

    for (int round = 0; round < 500; ++round) {
        const auto& [address, serves] = cores[round % cores.size()];
        const auto answer = probeOnce(address);
        ASSERT_TRUE(answer.has_value()) << "round " << round << " at " << address << " never answered";
        ASSERT_EQ(*answer, serves) << "round " << round << " at " << address;
    }
}

} // namespace
} // namespace zelno::test
