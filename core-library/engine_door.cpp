// The engine's inbound as the mixed port holds it: a duplicate of its listening socket that lets in only the port's
// own connections, and the engine's process watched for its end.
#include "engine_door.h"

#include "socket_owners.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <linux/filter.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace zelno::corelib {
namespace {

// Connections being made at once that the filter lets in; each takes two of its instructions, and a classic filter
// holds at most 4,096.
constexpr std::size_t kMostLetIn = 1024;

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

bool EngineDoor::let(std::uint16_t source) {
    if (!unguarded_.empty()) {
        return true;
    }
    if (letIn_.size() >= kMostLetIn) {
        return false;
    }
    letIn_.insert(source);
    return filter();
}

void EngineDoor::close(std::uint16_t source) {
    if (unguarded_.empty() && letIn_.erase(source) > 0) {
        filter();
    }
}

// A segment without SYN passes in three instructions: every socket the engine accepts keeps this filter as it was
// then, and runs it on each segment it gets. A SYN passes only from 127.0.0.1 and a port the mixed port connects from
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
        // The IPv4 source address, then the TCP source port.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(SKF_NET_OFF) + 12),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, INADDR_LOOPBACK, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, kDrop),
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 0),
    };
    for (const auto source : letIn_) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, source, 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, kPass));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kDrop));
    const sock_fprog compiled{.len = static_cast<unsigned short>(program.size()), .filter = program.data()};
    return setsockopt(listener_, SOL_SOCKET, SO_ATTACH_FILTER, &compiled, sizeof(compiled)) == 0;
}

} // namespace zelno::corelib
