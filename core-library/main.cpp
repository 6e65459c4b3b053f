// Serves the core on its own, for a client that must find a core already running.
#include "core_server.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: quorvel-core-standalone [127.0.0.1:<port>]\n";
        return 2;
    }
    const std::string address = argc == 2 ? argv[1] : "127.0.0.1:17078";
    // Blocked before any server thread starts, so only the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const auto engine = zelno::corelib::CoreServer::engineFromEnvironment();
    if (!engine) {
        std::cerr << engine.error() << '\n';
        return 2;
    }
    auto server = zelno::corelib::CoreServer::start(address, *engine);
    if (!server) {
        std::cerr << server.error() << '\n';
        return 1;
    }
    std::cout << "quorvel-core-standalone serving on " << (*server)->address() << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
