#include "engine_door.h"
#include "foreign_user.h"
#include "loopback.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using corelib::EngineDoor;

// Whether a connect from `fd` to 127.0.0.1:`port` completes within `wait`.
bool connectsWithin(const Socket& socket, std::uint16_t port, std::chrono::milliseconds wait) {
    const auto address = loopbackAddress(port);
    if (connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
        errno != EINPROGRESS) {
        return false;
    }
    pollfd connected{socket.fd(), POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof(error);
    return poll(&connected, 1, static_cast<int>(wait.count())) == 1 &&
           getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

Socket nonBlocking() {
    return Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// The door of a listener of this process's own, as the core holds the engine's: a SYN gets in only from the address
// and port the door bound for it, while it is let in; a connection made goes on once let go; any other connect hangs,
// even from the same port on another loopback address.
TEST(EngineDoorTest, LetsInOnlyTheSourcesItBound) {
    const LoopbackListener listener;
    const auto door = EngineDoor::open(getpid(), listener.port());
    ASSERT_EQ(door->unguarded(), "");

    EXPECT_FALSE(connectsWithin(nonBlocking(), listener.port(), 300ms));

    const auto let = nonBlocking();
    sockaddr_in source{};
    ASSERT_TRUE(door->bindSource(let.fd(), source));
    EXPECT_EQ(source.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    const auto elsewhere = nonBlocking();
    auto beside = source;
    beside.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
    ASSERT_EQ(bind(elsewhere.fd(), reinterpret_cast<const sockaddr*>(&beside), sizeof(beside)), 0);
    EXPECT_FALSE(connectsWithin(elsewhere, listener.port(), 300ms));
    ASSERT_TRUE(connectsWithin(let, listener.port(), 5s));
    door->close(source);
    const auto accepted = listener.next(5s);
    ASSERT_TRUE(accepted.valid());
    ASSERT_TRUE(sendAll(let, "after"));
    EXPECT_EQ(receive(accepted, 5), "after");
    EXPECT_FALSE(door->ended());
}

// Another user's connections to the door's port, as many as it can open, are dropped before they make a socket: the
// listener's queue stays empty and the port's own connections get in beside them.
TEST(EngineDoorTest, AnotherUsersConnectionsMakeNoSocket) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "connecting as another user takes the superuser";
    }
    const LoopbackListener listener;
    const auto door = EngineDoor::open(getpid(), listener.port());
    ASSERT_EQ(door->unguarded(), "");
    const ForeignFlood flood(listener.port(), 8000);
    ASSERT_TRUE(flood.flooded());
    const auto let = nonBlocking();
    sockaddr_in source{};
    ASSERT_TRUE(door->bindSource(let.fd(), source));
    ASSERT_TRUE(connectsWithin(let, listener.port(), 5s));
    door->close(source);
    EXPECT_TRUE(listener.next(5s).valid());
    EXPECT_FALSE(listener.next(100ms).valid());
}

} // namespace
} // namespace zelno::test
