// The engine's inbound as the mixed port holds it: a duplicate of its listening socket that lets in only the port's
// own connections, and the engine's process watched for its end.
#include "engine_door.h"

#include "platform/linux/socket_owners.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <linux/filter.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace zelno::corelib {
namespace {

// Connections being made at once that the filter lets in, each taking two of its instructions, and the loopback
// addresses they come from: a classic filter holds at most 4,096 instructions.
constexpr std::size_t kMostLetIn = 1024;
constexpr std::size_t kMostSources = 16;

// The descriptor in process `pid` of the socket with `inode`; -1 when it holds none.
int descriptorOf(pid_t pid, ino_t inode) {
    const auto wanted = "socket:[" + std::to_string(inode) + "]";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable).native() == wanted) {
            return std::stoi(entry.path().filename().native());
        }
    }
    return -1;
}

std::string failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::shared_ptr<EngineDoor> EngineDoor::open(pid_t pid, std::uint16_t port) {
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        return std::shared_ptr<EngineDoor>(
            new EngineDoor(port, -1, -1, failure("the engine's process cannot be watched")));
    }
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto listener = SocketOwners().listenerAt(at);
    if (!listener || listener->owner != geteuid()) {
        return std::shared_ptr<EngineDoor>(
            new EngineDoor(port, process, -1, "the engine does not listen on 127.0.0.1:" + std::to_string(port)));
    }
    const int target = descriptorOf(pid, listener->inode);
    const int shared = target < 0 ? -1 : static_cast<int>(syscall(SYS_pidfd_getfd, process, target, 0));
    if (shared < 0) {
        return std::shared_ptr<EngineDoor>(
            new EngineDoor(port, process, -1, failure("the engine's listening socket cannot be shared")));
    }
    struct stat status {};
    if (fstat(shared, &status) != 0 || status.st_ino != listener->inode) {
        ::close(shared);
        return std::shared_ptr<EngineDoor>(
            new EngineDoor(port, process, -1, "the engine's listening socket changed while it was shared"));
    }
    auto door = std::shared_ptr<EngineDoor>(new EngineDoor(port, process, shared, {}));
    if (!door->filter()) {
        door->unguarded_ = failure("the engine's listening socket takes no filter");
    }
    return door;
}

EngineDoor::EngineDoor(std::uint16_t port, int process, int listener, std::string unguarded)
    : port_(port)
    , process_(process)
    , listener_(listener)
    , unguarded_(std::move(unguarded)) {}

EngineDoor::~EngineDoor() {
    if (listener_ >= 0) {
        ::close(listener_);
    }
    if (process_ >= 0) {
        ::close(process_);
    }
}

bool EngineDoor::ended() const {
    pollfd watched{.fd = process_, .events = POLLIN, .revents = 0};
    return process_ >= 0 && poll(&watched, 1, 0) > 0;
}

// 127.0.0.1 first, then a loopback address chosen at random that the door does not use yet.
in_addr_t EngineDoor::anotherAddress(const std::vector<Source>& sources) {
    if (sources.empty()) {
        return INADDR_LOOPBACK;
    }
    static thread_local std::mt19937 random{std::random_device()()};
    std::uniform_int_distribution<in_addr_t> within(INADDR_LOOPBACK + 1, 0x7ffffffe);
    while (true) {
        const auto address = within(random);
        if (std::ranges::none_of(sources, [address](const auto& source) { return source.address == address; })) {
            return address;
        }
    }
}

bool EngineDoor::bindSource(int fd, sockaddr_in& source) {
    source = sockaddr_in{};
    source.sin_family = AF_INET;
    if (!unguarded_.empty()) {
        return true;
    }
    if (letIn_ >= kMostLetIn) {
        return false;
    }
    for (std::size_t at = 0;; ++at) {
        if (at == sources_.size()) {
            if (sources_.size() == kMostSources) {
                return false;
            }
            sources_.push_back({.address = anotherAddress(sources_), .ports = {}});
        }
        source.sin_addr.s_addr = htonl(sources_[at].address);
        source.sin_port = 0;
        socklen_t length = sizeof(source);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof(source)) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&source), &length) == 0) {
            sources_[at].ports.insert(ntohs(source.sin_port));
            ++letIn_;
            return filter();
        }
        if (errno != EADDRINUSE) {
            return false;
        }
    }
}

void EngineDoor::close(const sockaddr_in& source) {
    const auto address = ntohl(source.sin_addr.s_addr);
    for (auto& [at, ports] : sources_) {
        if (at == address && ports.erase(ntohs(source.sin_port)) > 0) {
            --letIn_;
            filter();
            return;
        }
    }
}

// A segment without SYN passes in three instructions: every socket the engine accepts keeps this filter as it was
// then, and runs it on each segment it gets. A SYN passes only from an address and port the mixed port connects from
// right now; any other is dropped before the kernel makes a socket for it.
bool EngineDoor::filter() {
    constexpr std::uint32_t kPass = 0xffffffff;
    constexpr std::uint32_t kDrop = 0;
    // The TCP header's flags, and the SYN among them.
    constexpr std::uint32_t kFlags = 13;
    constexpr std::uint32_t kSyn = 0x02;
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kFlags),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kSyn, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, kPass),
        // The TCP source port, kept aside, then the IPv4 source address.
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 0),
        BPF_STMT(BPF_MISC | BPF_TAX, 0),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(SKF_NET_OFF) + 12),
    };
    // Each address jumps to the list of its ports.
    std::vector<std::size_t> jumps;
    for (const auto& source : sources_) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, source.address, 0, 1));
        jumps.push_back(program.size());
        program.push_back(BPF_STMT(BPF_JMP | BPF_JA, 0));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kDrop));
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        program[jumps[i]].k = static_cast<std::uint32_t>(program.size() - jumps[i] - 1);
        program.push_back(BPF_STMT(BPF_MISC | BPF_TXA, 0));
        for (const auto port : sources_[i].ports) {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, port, 0, 1));
            program.push_back(BPF_STMT(BPF_RET | BPF_K, kPass));
        }
        program.push_back(BPF_STMT(BPF_RET | BPF_K, kDrop));
    }
    const sock_fprog compiled{.len = static_cast<unsigned short>(program.size()), .filter = program.data()};
    return setsockopt(listener_, SOL_SOCKET, SO_ATTACH_FILTER, &compiled, sizeof(compiled)) == 0;
}

} // namespace zelno::corelib
