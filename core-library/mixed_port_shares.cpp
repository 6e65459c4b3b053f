// Admission of the mixed port's clients and the shares of connections each may hold under the descriptor limit.
#include "mixed_port_loop.h"

#include <algorithm>
#include <sys/epoll.h>

namespace zelno::corelib {

using namespace mixed;

// Takes the limits the descriptor limit now allows; one lowered under what the port holds makes it let go of the
// connections the clients closed, the others' first, then of the newest of the client over its share, or of the
// largest, until the rest of the process has room.
void MixedPort::Loop::followDescriptorLimit() {
    limitCheckedAt_ = Clock::now();
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == descriptorLimit_) {
        return;
    }
    descriptorLimit_ = descriptors.rlim_cur;
    limits_ = limitsFor(descriptorLimit_);
    port_.connections_.store(limits_.connections, std::memory_order_relaxed);
    port_.perClient_.store(limits_.perClient, std::memory_order_relaxed);
    port_.others_.store(limits_.others, std::memory_order_relaxed);
    while (connections_.size() > limits_.connections && (endOldestClosedOfOthers() || endOldestClosedOf(ownUser_))) {
    }
    while (true) {
        auto over = std::ranges::find_if(clients_, [this](const auto& client) {
            return client.first != ownUser_ && client.second.held.size() > limits_.perClient;
        });
        if (over == clients_.end() && othersHeld_ > limits_.others) {
            over = largestOther();
        }
        if (over == clients_.end() && connections_.size() > limits_.connections) {
            over = std::ranges::max_element(clients_, {}, [](const auto& client) { return client.second.held.size(); });
        }
        if (over == clients_.end() || over->second.held.empty()) {
            return;
        }
        end(*connections_.at(*over->second.held.rbegin()));
    }
}

std::size_t MixedPort::Loop::heldBy(const std::string& client) const {
    const auto share = clients_.find(client);
    return share == clients_.end() ? 0 : share->second.held.size() + share->second.draining;
}

std::map<std::string, MixedPort::Loop::Share>::iterator MixedPort::Loop::largestOther() {
    auto largest = clients_.end();
    for (auto client = clients_.begin(); client != clients_.end(); ++client) {
        if (client->first != ownUser_ && !client->second.held.empty() &&
            (largest == clients_.end() || client->second.held.size() > largest->second.held.size())) {
            largest = client;
        }
    }
    return largest;
}

// Ends the connection `client` closed first; false when it closed none.
bool MixedPort::Loop::endOldestClosedOf(const std::string& client) {
    const auto share = clients_.find(client);
    if (share == clients_.end() || share->second.closed.empty()) {
        return false;
    }
    end(*connections_.at(share->second.closed.begin()->second));
    return true;
}

bool MixedPort::Loop::endOldestClosedOfOthers() {
    if (othersClosed_.empty()) {
        return false;
    }
    end(*connections_.at(othersClosed_.begin()->second));
    return true;
}

// Room for one more connection of `client`'s, made by ending connections it closed, or any other client closed;
// the user's own programs also take the place of another client's newest connection. False when there is none.
bool MixedPort::Loop::makeRoomFor(const std::string& client) {
    const bool own = client == ownUser_;
    while (heldBy(client) >= (own ? limits_.connections : limits_.perClient)) {
        if (!endOldestClosedOf(client)) {
            return false;
        }
    }
    while (!own && othersHeld_ >= limits_.others) {
        if (!endOldestClosedOf(client) && !endOldestClosedOfOthers()) {
            return false;
        }
    }
    while (connections_.size() >= limits_.connections) {
        if (endOldestClosedOfOthers() || (own && endOldestClosedOf(client))) {
            continue;
        }
        const auto other = own ? largestOther() : clients_.end();
        if (other == clients_.end()) {
            return false;
        }
        end(*connections_.at(*other->second.held.rbegin()));
    }
    return true;
}

void MixedPort::Loop::admit(Acceptor::Client& client) {
    const int fd = std::exchange(client.fd, -1);
    // Descriptors are handed out lowest first: one this high leaves the rest of the process too few, whatever
    // the port counted on.
    const bool crowded = static_cast<rlim_t>(fd) + kDescriptorsPerConnection + kSpareDescriptors > descriptorLimit_;
    if (crowded || !makeRoomFor(client.name)) {
        close(fd);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->id = nextId_++;
    connection->own = client.name == ownUser_;
    connection->owner = client.owner;
    clients_[client.name].held.insert(connection->id);
    othersHeld_ += connection->own ? 0 : 1;
    connection->client = std::move(client.name);
    connection->clientFd = fd;
    connection->deadline = Clock::now() + kHandshakeLimit;
    deadlines_.emplace(connection->deadline, connection->id);
    connection->clientEvents = EPOLLIN;
    watch(fd, EPOLLIN, keyOf(connection->id, Side::Client), EPOLL_CTL_ADD);
    auto& admitted = *connections_.emplace(connection->id, std::move(connection)).first->second;
    // What the client sent with its connect is read now, not after a round of everyone else's events.
    if (client.spoke) {
        readHandshake(admitted);
    }
}

void MixedPort::Loop::leaveClient(const Connection& connection) {
    if (auto share = clients_.find(connection.client); share != clients_.end()) {
        if (connection.stage == Stage::Draining) {
            --share->second.draining;
        }
        share->second.held.erase(connection.id);
        if (connection.closedAs) {
            share->second.closed.erase(*connection.closedAs);
        }
        if (share->second.held.empty() && share->second.draining == 0) {
            clients_.erase(share);
        }
    }
    if (!connection.own) {
        --othersHeld_;
        if (connection.closedAs) {
            othersClosed_.erase(*connection.closedAs);
        }
    }
}

// An association's client left: it keeps its place in its client's share until the engine ends it, but room for another
// connection is no longer made by ending it.
void MixedPort::Loop::holdWhileDraining(const Connection& connection) {
    auto& share = clients_[connection.client];
    share.held.erase(connection.id);
    ++share.draining;
}

// The client closed its end; the engine may still answer a half-closed one for a moment.
void MixedPort::Loop::clientClosed(Connection& connection) {
    if (connection.closedAs) {
        return;
    }
    connection.closedAs = nextClosed_++;
    clients_[connection.client].closed.emplace(*connection.closedAs, connection.id);
    if (!connection.own) {
        othersClosed_.emplace(*connection.closedAs, connection.id);
    }
}

} // namespace zelno::corelib
