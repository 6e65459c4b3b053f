#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace zelno::test {

// Another local user's program: a process of its own that runs `work` as `user` (nobody unless told) and reports one
// number back; it ends with its owner. Only the superuser can start it as another user.
class ForeignUser {
public:
    // `work` runs in a fork of a process with threads: system calls only. `cpus`, when given, are the processors it
    // runs on.
    ForeignUser(const std::function<long()>& work, uid_t user = 65534, std::optional<cpu_set_t> cpus = std::nullopt) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            return;
        }
        const pid_t owner = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Nothing of the parent's is held, its listeners least of all.
            close_range(3, ready[1] - 1, 0);
            close_range(ready[1] + 1, ~0U, 0);
            const rlimit plenty{.rlim_cur = 8192, .rlim_max = 8192};
            if (setrlimit(RLIMIT_NOFILE, &plenty) != 0 || (cpus && sched_setaffinity(0, sizeof(*cpus), &*cpus) != 0) ||
                (user != geteuid() && (setgid(user) != 0 || setuid(user) != 0))) {
                _exit(3);
            }
            // Gone with its owner also when the owner ends without running its destructors (a sanitizer's abort),
            // instead of holding what it opened for ever; asked for after the change of user, which clears it.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != owner) {
                _exit(4);
            }
            const long result = work();
            [[maybe_unused]] const auto written = write(ready[1], &result, sizeof(result));
            pause();
            _exit(0);
        }
        close(ready[1]);
        pollfd watched{ready[0], POLLIN, 0};
        long result = 0;
        if (poll(&watched, 1, 60'000) == 1 && read(ready[0], &result, sizeof(result)) == sizeof(result)) {
            result_ = result;
        }
        close(ready[0]);
    }
    ForeignUser(const ForeignUser&) = delete;
    ForeignUser& operator=(const ForeignUser&) = delete;
    ~ForeignUser() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // What the work reported; nothing when it did not run.
    std::optional<long> result() const { return result_; }

private:
    pid_t pid_ = -1;
    std::optional<long> result_;
};

inline sockaddr_in loopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Another local user holding `connections` silent connections to a port; they go when it does. By the time it is
// flooded, each connect is through its handshake (or refused), or none has been for a while (a port that drops them).
class ForeignFlood {
public:
    // From `from` where it is given, a loopback address of its own: each connect to one address and port searches the
    // system's ports for one not yet connected there, the longer the more are, so tens of thousands from one address
    // take minutes on a busy machine.
    ForeignFlood(std::uint16_t port, int connections, uid_t user = 65534, in_addr_t from = htonl(INADDR_ANY))
        : user_(
              [port, connections, from] {
                  const auto address = loopbackAddress(port);
                  sockaddr_in source{};
                  source.sin_family = AF_INET;
                  source.sin_addr.s_addr = from;
                  const int portAtConnect = 1;
                  int first = -1;
                  int last = -1;
                  for (int i = 0; i < connections; ++i) {
                      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                      if (from != htonl(INADDR_ANY)) {
                          setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &portAtConnect, sizeof(portAtConnect));
                          bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof(source));
                      }
                      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
                      first = first < 0 ? fd : first;
                      last = fd < 0 ? last : fd;
                  }
                  // A connect the system finishes later (a busy machine defers it) would reach the port after the
                  // flood seemed whole.
                  int through = 0;
                  for (int still = 0; still < 20 && through < last - first + 1; ++still) {
                      int now = 0;
                      for (int fd = first; fd >= 0 && fd <= last; ++fd) {
                          pollfd connected{fd, POLLOUT, 0};
                          now += poll(&connected, 1, 0);
                      }
                      still = now > through ? 0 : still;
                      through = now;
                      const timespec pause{.tv_sec = 0, .tv_nsec = 10'000'000};
                      nanosleep(&pause, nullptr);
                  }
                  return 0L;
              },
              user) {}
    bool flooded() const { return user_.result().has_value(); }

private:
    ForeignUser user_;
};

// Another local user opening connections to a port and closing them at once for `duration`, on `cpus`: as fast as it
// can, or at most `perSecond`; counts them.
class ForeignChurn {
public:
    ForeignChurn(std::uint16_t port, std::chrono::milliseconds duration, std::optional<cpu_set_t> cpus,
                 long perSecond = 0, uid_t user = 65534)
        : user_(
              [port, duration, perSecond] {
                  const auto address = loopbackAddress(port);
                  const auto milliseconds = [] {
                      timespec now{};
                      clock_gettime(CLOCK_MONOTONIC, &now);
                      return now.tv_sec * 1000L + now.tv_nsec / 1'000'000;
                  };
                  const auto begun = milliseconds();
                  long opened = 0;
                  for (auto now = begun; now < begun + duration.count(); now = milliseconds()) {
                      if (perSecond > 0 && opened >= (now - begun) * perSecond / 1000) {
                          const timespec pause{.tv_sec = 0, .tv_nsec = 100'000};
                          nanosleep(&pause, nullptr);
                          continue;
                      }
                      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                      opened += connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
                      close(fd);
                  }
                  return opened;
              },
              user, cpus) {}
    // How many it opened; nothing when it did not run.
    std::optional<long> opened() const { return user_.result(); }

private:
    ForeignUser user_;
};

// Another local user sending `datagram` to `to` as fast as it can for `duration`, from 256 sockets of its own in turn,
// each on a port of its own; on `cpus` when given. Counts what it sent.
class ForeignDatagramFlood {
public:
    ForeignDatagramFlood(const sockaddr_in& to, const std::string& datagram, std::chrono::milliseconds duration,
                         std::optional<cpu_set_t> cpus = std::nullopt, uid_t user = 65534)
        : user_(
              [&to, &datagram, duration] {
                  int senders[256];
                  for (auto& sender : senders) {
                      sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
                  }
                  long sent = 0;
                  for (const auto until = std::chrono::steady_clock::now() + duration;
                       std::chrono::steady_clock::now() < until;) {
                      for (const int sender : senders) {
                          sent += sendto(sender, datagram.data(), datagram.size(), 0,
                                         reinterpret_cast<const sockaddr*>(&to), sizeof(to)) > 0;
                      }
                  }
                  return sent;
              },
              user, cpus) {}
    std::optional<long> sent() const { return user_.result(); }

private:
    ForeignUser user_;
};

} // namespace zelno::test
