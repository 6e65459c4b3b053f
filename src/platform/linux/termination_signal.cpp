/*
 * Turns SIGTERM into an ordinary callback run by Qt's event loop. The handler writes one byte to a
 * socket pair, and a notifier on the other end drains it and runs the callback. The pair is shared
 * by the whole process, because a signal handler is given no object to work on.
 */
#include "platform/linux/termination_signal.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno {

namespace {

// The handler may only write to a descriptor; the UI thread reads the other end.
int wakeUp[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeUp[0], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(std::function<void()> onReceived) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeUp) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(wakeUp[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [onReceived = std::move(onReceived)] {
        char bytes[16];
        // Empties the socket, so signals that piled up before this ran end in one callback.
        while (::read(wakeUp[1], bytes, sizeof bytes) > 0) {
        }
        onReceived();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TerminationSignal::~TerminationSignal() {
    if (!m_notifier)
        return;
    // The handler goes before the descriptors: a signal arriving after they are closed would write
    // to a number that may already belong to something else.
    std::signal(SIGTERM, SIG_DFL);
    m_notifier.reset();
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
    wakeUp[0] = wakeUp[1] = -1;
}

} // namespace zelno
