#pragma once

#include "mixed_port.h"
#include "mixed_port_acceptor.h"
#include "mixed_port_internal.h"
#include "platform/linux/socket_owners.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelno::corelib {

// Serves every connection of the mixed port on one thread: its members are defined room by room, each in a file of
// its own (the loop itself, the shares, the handshakes, the engine's leg, the relay, the datagrams).
class MixedPort::Loop {
public:
    using Connection = mixed::Connection;
    using Side = mixed::Side;
    using Clock = mixed::Clock;

    Loop(MixedPort& port, Acceptor& acceptor, std::optional<Login> login, bool announceClient);
    ~Loop();

    // Why its poll set could not be made (an errno); 0 when it was.
    int error() const { return error_; }
    void run();

private:
    // What one client holds.
    struct Share {
        // Every connection of its, by id: the newest last.
        std::set<std::uint64_t> held;
        // Those it closed, in the order it closed them.
        std::map<std::uint64_t, std::uint64_t> closed;
        // Its associations the engine has yet to end: they count, but no room is made from them.
        std::size_t draining = 0;
    };

    // The loop (mixed_port_loop.cpp).
    void watch(int fd, std::uint32_t events, std::uint64_t key, int operation);
    int timeoutMs() const;
    void dropLate();
    void serve(Connection& connection, Side side, std::uint32_t events);
    // Lets go of a connection: at once, or an association once the engine ended it.
    void end(Connection& connection);
    void drop(Connection& connection);
    // Moves the connection's one deadline to `at`.
    void reschedule(Connection& connection, Clock::time_point at);
    static void release(Connection& connection);
    void setEvents(Connection& connection, Side side, std::uint32_t events);
    void unwatch(Connection& connection, Side side);

    // Admission and the clients' shares (mixed_port_shares.cpp).
    void followDescriptorLimit();
    std::size_t heldBy(const std::string& client) const;
    std::map<std::string, Share>::iterator largestOther();
    bool endOldestClosedOf(const std::string& client);
    bool endOldestClosedOfOthers();
    bool makeRoomFor(const std::string& client);
    void admit(Acceptor::Client& client);
    void leaveClient(const Connection& connection);
    void holdWhileDraining(const Connection& connection);
    void clientClosed(Connection& connection);

    // The SOCKS4, SOCKS5 and HTTP handshakes (mixed_port_handshakes.cpp).
    void readHandshake(Connection& connection);
    void advance(Connection& connection);
    void advanceSocks4(Connection& connection);
    void advanceSocks5(Connection& connection);
    void connectTo(Connection& connection, std::string_view address, std::string_view rest, std::string_view refusal);
    void advanceHttp(Connection& connection);
    static void sendSmall(Connection& connection, std::string_view bytes);

    // The engine's leg (mixed_port_engine_leg.cpp).
    static std::string trojanRequest(const std::string& password, char command, std::string_view address);
    void startEngine(Connection& connection);
    void connectHeld();
    void connectEngine(Connection& connection, const Inbounds& inbounds);
    void watchDoor(const std::shared_ptr<EngineDoor>& door);
    void engineEnded();
    void failOnEngine(Connection& connection);
    bool reachedTheEngine(const Connection& connection);
    void engineConnected(Connection& connection);

    // The relay (mixed_port_relay.cpp).
    void relay(Connection& connection);
    static bool sendPrelude(Connection& connection);
    bool answerClient(Connection& connection);
    static void failAnswer(Connection& connection);
    bool pump(Connection& connection, std::size_t index);

    // The datagrams of a UDP association (mixed_port_datagrams.cpp).
    void associate(Connection& connection, std::string_view requested);
    void serveDatagrams(Connection& connection, Side side, std::uint32_t events);
    bool fromTheClient(Connection& connection, const sockaddr_in& from, bool& lookedUp);
    bool mayReadUnknown(Connection& connection);
    void resumeDatagrams(Connection& connection);
    std::optional<SocketOwners::UdpSocket> senderOf(Connection& connection, const sockaddr_in& from);
    bool clientHoldsItsAddress(Connection& connection);
    bool takeDatagrams(Connection& connection);
    // False when the association ended.
    bool flushFrames(Connection& connection);
    void passFrames(Connection& connection);
    void drainAssociation(Connection& connection);
    void drainEngine(Connection& connection);
    void drainDue(Connection& connection);

    MixedPort& port_;
    Acceptor& acceptor_;
    std::optional<Login> login_;
    bool announceClient_;
    std::string ownUser_;
    std::string basicToken_;
    int epoll_ = -1;
    int error_ = 0;
    SocketOwners owners_;
    rlim_t descriptorLimit_ = 0;
    Limits limits_;
    Clock::time_point limitCheckedAt_;
    // Ids 0 and 1 are the listener's and the wake's.
    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::map<std::string, Share> clients_;
    // The connections of every client but the user's own programs, and those of them their clients closed, the first
    // closed first.
    std::size_t othersHeld_ = 0;
    std::map<std::uint64_t, std::uint64_t> othersClosed_;
    std::uint64_t nextClosed_ = 0;
    std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines_;
    // The door of the engine clients go to now, whose end the loop watches for.
    std::shared_ptr<EngineDoor> watchedDoor_;
    // Connections waiting for the engine, by id; some may have ended meanwhile.
    std::vector<std::uint64_t> held_;
};

} // namespace zelno::corelib
