#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelno::test {

constexpr uid_t kNobody = 65534;

// The stand-alone core and the libraries beside it, copied into a folder every user can enter: the build folder may
// lie under a home that user nobody cannot reach.
class NobodyReachableCore final {
public:
    NobodyReachableCore() {
        const QDir build(QCoreApplication::applicationDirPath());
        m_ready = m_folder.isValid() &&
                  QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                             QFile::ReadOther | QFile::ExeOther);
        const QStringList files =
            build.entryList({QStringLiteral("quorvel-core-standalone"), QStringLiteral("*.so")}, QDir::Files);
        for (const auto& name : files) {
            const QString copy = m_folder.filePath(name);
            m_ready =
                m_ready && QFile::copy(build.filePath(name), copy) &&
                QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        }
    }
    bool ready() const { return m_ready; }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/nobody-core-XXXXXX")};
    bool m_ready = false;
};

// Starts the stand-alone core as user nobody on a free loopback port (the caller must be the superuser) from `copy`,
// and gives the address it serves on; empty when it did not come up, with the reason on the process's standard
// error.
inline QString startCoreAsNobody(QProcess& core, const NobodyReachableCore& copy) {
    if (!copy.ready())
        return {};
    core.setChildProcessModifier([] {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
    });
    auto environment = QProcessEnvironment::systemEnvironment();
    // The copied libraries come before those the executable names in the build folder.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), copy.folder());
    core.setProcessEnvironment(environment);
    core.setWorkingDirectory(copy.folder());
    core.start(copy.folder() + QStringLiteral("/quorvel-core-standalone"), {QStringLiteral("127.0.0.1:0")});
    if (!core.waitForStarted(5000) || !core.waitForReadyRead(5000))
        return {};
    const auto line = QString::fromUtf8(core.readLine()).trimmed();
    return QRegularExpression(QStringLiteral(R"((127\.0\.0\.1:\d+)$)")).match(line).captured(1);
}

// A process of user nobody listening on `host` (an IPv4 or IPv6 address in text form; IPv6 sockets also take IPv4)
// at `port`, or at one the system picks for port 0, answering each connection with one byte and keeping it open; it
// ends with this object. The caller must be the superuser.
class ForeignListener final {
public:
    ForeignListener(const char* host, quint16 port) {
        sockaddr_in6 six{};
        sockaddr_in four{};
        const bool ipv6 = ::inet_pton(AF_INET6, host, &six.sin6_addr) == 1;
        if (!ipv6 && ::inet_pton(AF_INET, host, &four.sin_addr) != 1)
            return;
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(port);
        four.sin_family = AF_INET;
        four.sin_port = htons(port);
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls here.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(3);
            const int off = 0;
            const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
            if (fd < 0 || (ipv6 && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off)) != 0) ||
                (ipv6 ? ::bind(fd, reinterpret_cast<const sockaddr*>(&six), sizeof(six))
                      : ::bind(fd, reinterpret_cast<const sockaddr*>(&four), sizeof(four))) != 0 ||
                ::listen(fd, 16) != 0)
                ::_exit(3);
            sockaddr_in6 bound{};
            socklen_t length = sizeof(bound);
            // Both address families keep the port at the same place.
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0 ||
                ::write(ready[1], &bound.sin6_port, sizeof(bound.sin6_port)) != ssize_t(sizeof(bound.sin6_port)))
                ::_exit(3);
            for (;;) {
                // Kept open: a close with unread bytes would reset the connection and take its socket away.
                const int connection = ::accept(fd, nullptr, nullptr);
                if (connection >= 0)
                    (void)!::write(connection, "x", 1);
            }
        }
        ::close(ready[1]);
        pollfd watched{ready[0], POLLIN, 0};
        in_port_t bound = 0;
        m_listening = m_pid > 0 && ::poll(&watched, 1, 5000) == 1 &&
                      ::read(ready[0], &bound, sizeof(bound)) == ssize_t(sizeof(bound));
        m_port = ntohs(bound);
        ::close(ready[0]);
    }
    ~ForeignListener() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;
    bool listening() const { return m_listening; }
    quint16 port() const { return m_port; }

private:
    pid_t m_pid = -1;
    bool m_listening = false;
    quint16 m_port = 0;
};

} // namespace zelno::test
